#pragma once
// A layer covers the visible area and can take touches (targeted or standard) and the back key.
// Handlers are registered while the layer runs and removed when it leaves the tree.

#include "engine/scene/node.h"
#include "engine/scene/touch.h"

namespace engine {

class Layer : public Node,
              public TargetedTouchDelegate,
              public StandardTouchDelegate,
              public KeypadDelegate {
public:
    static RefPtr<Layer> create();
    ~Layer() override;

    enum class TouchMode { AllAtOnce, OneByOne };
    void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchMode(TouchMode m);
    void setTouchPriority(int p);
    int getTouchPriority() const { return touchPriority_; }
    void setSwallowsTouches(bool s);
    void setKeypadEnabled(bool on);
    bool isKeypadEnabled() const { return keypadEnabled_; }

    void onEnter() override;
    void onExit() override;

    // Targeted handling (TouchMode::OneByOne): claim by returning true.
    bool touchBegan(Touch* touch) override { return false; }

protected:
    Layer();
    void registerWithTouchDispatcher();
    void unregisterTouch();

    bool touchEnabled_ = false;
    bool keypadEnabled_ = false;
    TouchMode touchMode_ = TouchMode::AllAtOnce;
    int touchPriority_ = 0;
    bool swallows_ = true;
};

}  // namespace engine
