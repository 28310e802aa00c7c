/*
 * Draws a rectangular highlight out of plain coloured bars and can keep it wrapped around another
 * node. follow() stores the target and schedules placeAroundTarget(), which asks isShown() whether
 * the frame should appear, measures the target with worldBox() and calls setFrame() when the size
 * has changed.
 */
#include "screens/focus_frame.h"

#include <algorithm>

#include "engine/nodes/layer_color.h"
#include "screens/ls_touch.h"

namespace screens {
namespace {

constexpr const char* kFollowKey = "focusFrameFollow";
// The frame stands off its target this far, so the target's own edge stays visible.
constexpr float kMargin = 2;

}  // namespace

engine::RefPtr<FocusFrame> FocusFrame::create() {
    return engine::RefPtr<FocusFrame>(new FocusFrame());
}

void FocusFrame::setFrame(engine::Size size, Look look) {
    removeAllChildren();
    setContentSize(size);
    const bool picked = look == Look::Picked;
    const float inner = picked ? 3.0f : 2.0f, rim = 1.5f;
    const engine::Color4B dark(20, 16, 48, 200);
    const engine::Color4B bright =
        picked ? engine::Color4B(255, 150, 30, 255) : engine::Color4B(255, 236, 90, 255);
    // Four bars each for the rim and the bright band inside it.
    auto band = [this, size](float from, float width, engine::Color4B colour) {
        const float w = size.width - 2 * from, h = size.height - 2 * from;
        if (w <= 0 || h <= 0) return;
        // The side bars are shortened by the height of both horizontal ones, so no corner is
        // covered twice; in the translucent rim colour the overlap would show.
        const engine::Rect bars[4] = {{from, from, w, width},
                                      {from, from + h - width, w, width},
                                      {from, from + width, width, h - 2 * width},
                                      {from + w - width, from + width, width, h - 2 * width}};
        for (const engine::Rect& r : bars) {
            auto bar =
                engine::LayerColor::create(colour, r.size.width, std::max(0.0f, r.size.height));
            bar->setPosition(r.origin);
            addChild(bar);
        }
    };
    // With the Focus look the dark band runs from 1.5 outside the edge to 3.5 inside it. The
    // bright band covers 0 to 2 and must be added second to lie over it, which leaves 1.5 of rim
    // on either side.
    band(-rim, rim + inner + rim, dark);
    band(0, inner, bright);
}

void FocusFrame::follow(engine::RefPtr<engine::Node> target) {
    target_ = std::move(target);
    // Dropping the old schedule first keeps a new target from adding a second one, and lets a null
    // target stop the updates.
    unschedule(kFollowKey);
    if (!target_) return;
    placeAroundTarget();
    schedule([this](float) { placeAroundTarget(); }, 0, kFollowKey);
}

void FocusFrame::placeAroundTarget() {
    if (!target_ || !isShown(*target_)) {
        setVisible(false);
        return;
    }
    engine::Rect box = worldBox(*target_);
    engine::Vec2 origin = getParent() ? getParent()->convertToNodeSpace(box.origin) : box.origin;
    setPosition({origin.x - kMargin, origin.y - kMargin});
    // The bars are rebuilt only when the size differs, because this runs each frame. A rebuild
    // uses the default Focus look.
    if (getContentSize().width != box.size.width + 2 * kMargin ||
        getContentSize().height != box.size.height + 2 * kMargin)
        setFrame({box.size.width + 2 * kMargin, box.size.height + 2 * kMargin});
    setVisible(true);
}

bool isShown(const engine::Node& node) {
    if (!node.isRunning()) return false;
    for (const engine::Node* n = &node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

engine::Rect worldBox(const engine::Node& node) {
    const engine::Node* shape = &node;
    if (auto* item = dynamic_cast<const LsTouch*>(&node); item && item->getDisplay())
        shape = item->getDisplay();
    engine::Size size = shape->getContentSize();
    engine::Vec2 a = shape->convertToWorldSpace({0, 0}),
                 b = shape->convertToWorldSpace({size.width, size.height});
    // A mirrored node can put b to the left of or below a, hence the minimum and the absolute
    // difference.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

}  // namespace screens
