#include "play/guide_layer.h"

// Placeholder until the tutorial is built: no guide has steps.
engine::RefPtr<GuideLayer> GuideLayer::create(int, float, engine::Vec2, float) { return {}; }

bool GuideLayer::next() {
    guiding = false;
    return false;
}

void GuideLayer::hide() { setVisible(false); }
