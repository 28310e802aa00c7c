/*
 * Finds which registered item lies under a touch and reports it to the owner's handler.
 * sendTouchMessage asks each item's selfCheck and lets getPriorityTouch settle overlaps pair by
 * pair, so the list order has no say unless the two can't be ranked. The handler runs even when
 * nothing was hit.
 */
#include "screens/ls_touch.h"

#include <algorithm>

namespace screens {

engine::RefPtr<LsTouch> LsTouch::create() {
    return engine::RefPtr<LsTouch>(new LsTouch());
}

void LsTouch::setDisplay(engine::RefPtr<engine::Sprite> sprite) {
    // The old sprite is detached before the pointer is replaced. Passing null leaves the item
    // without a display, and selfCheck then refuses every touch.
    if (display_) removeChild(display_.get());
    display_ = std::move(sprite);
    if (display_) addChild(display_, 0, kDisplayTag);
}

bool LsTouch::selfCheck(engine::Touch* touch, engine::Node*) const {
    if (!display_ || !touch || !isRunning() || !isVisible()) return false;
    // The converted point has the anchor as its origin, so the half-size limits fit a display
    // anchored at its centre.
    engine::Vec2 p = display_->convertToNodeSpaceAR(touch->getLocation());
    engine::Size s = display_->getContentSize();
    return p.x >= -s.width / 2 && p.x <= s.width / 2 && p.y >= -s.height / 2 && p.y <= s.height / 2;
}

void LsTouchEvent::addLsTouch(engine::RefPtr<LsTouch> item, int id) {
    if (!item) return;
    item->setEventId(id);
    items_.push_back(std::move(item));
}

void LsTouchEvent::removeLsTouch(LsTouch* item) {
    items_.erase(
        std::remove_if(items_.begin(), items_.end(),
                       [item](const engine::RefPtr<LsTouch>& i) { return i.get() == item; }),
        items_.end());
}

bool LsTouchEvent::sendTouchMessage(engine::Touch* touch, int type) {
    engine::Node* owner = touchEventOwner();
    LsTouch* best = nullptr;
    for (const auto& item : items_) {
        if (!item->selfCheck(touch, owner)) continue;
        best = best ? getPriorityTouch(best, item.get()) : item.get();
    }
    // Called after the loop, so a handler that adds or removes items doesn't disturb the
    // iteration.
    touchEventAction(best, type);
    return true;
}

// Walks up from b until it meets an ancestor of a; the first match is the nearest one. The two
// branches below it are then compared. Map items share one container and z-order, so there the
// later child wins.
LsTouch* LsTouchEvent::getPriorityTouch(LsTouch* a, LsTouch* b) {
    engine::Node* owner = touchEventOwner();
    // a's ancestors up to the owner, each with the child on the way down to a.
    std::vector<std::pair<engine::Node*, engine::Node*>> upFromA;
    engine::Node* below = a;
    for (engine::Node* n = a->getParent(); n; below = n, n = n->getParent()) {
        upFromA.emplace_back(n, below);
        if (n == owner) break;
    }
    below = b;
    for (engine::Node* n = b->getParent(); n; below = n, n = n->getParent()) {
        for (auto& [ancestor, childA] : upFromA) {
            if (ancestor != n) continue;
            engine::Node* childB = below;
            if (childA->getLocalZOrder() != childB->getLocalZOrder())
                return childA->getLocalZOrder() > childB->getLocalZOrder() ? a : b;
            for (const auto& c : n->getChildren()) {
                // The first of the two in the child list is drawn first, under the other.
                if (c.get() == childA) return childA == childB ? a : b;
                if (c.get() == childB) return a;
            }
            return a;
        }
        if (n == owner) break;
    }
    return a;
}

}  // namespace screens
