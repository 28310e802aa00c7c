#include "ui/dialog_layer.h"

namespace ui {

DialogLayer::DialogLayer() {
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
}

void DialogLayer::onEnter() {
    // Registered on entering the scene; the layer unregisters when it leaves.
    setTouchEnabled(true);
    ScreenLayer::onEnter();
}

bool DialogLayer::touchBegan(engine::Touch* touch) {
    offerTouchToButtons(touch);
    return true;
}

void DialogLayer::close() {
    engine::RefPtr<DialogLayer> keep(this);
    removeFromParent();
}

}  // namespace ui
