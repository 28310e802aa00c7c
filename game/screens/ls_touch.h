#pragma once
// A small item-touch mechanism: LsTouch is a node with an event id and one display sprite;
// LsTouchEvent owns a list of them, finds the item under a finger (the one drawn on top when
// items overlap) and hands it to its owner's touchEventAction.

#include <vector>

#include "engine/nodes/sprite.h"
#include "engine/scene/node.h"
#include "engine/scene/touch.h"

namespace screens {

class LsTouch : public engine::Node {
public:
    static constexpr int kDisplayTag = 100;

    // An item without a display.
    static engine::RefPtr<LsTouch> create();

    // The sprite that shows the item and decides where it takes touches (child tag 100).
    void setDisplay(engine::RefPtr<engine::Sprite> sprite);
    engine::Sprite* getDisplay() const { return display_.get(); }
    void setEventId(int id) { eventId_ = id; }
    int getEventId() const { return eventId_; }

    // The touch lies inside the display's content rectangle around its anchor, and the item is
    // running in a scene and visible.
    bool selfCheck(engine::Touch* touch, engine::Node* owner) const;

protected:
    LsTouch() = default;

private:
    engine::RefPtr<engine::Sprite> display_;
    int eventId_ = 0;
};

class LsTouchEvent {
public:
    // Touch message types handed to touchEventAction.
    static constexpr int kTouchBegan = 0, kTap = 1, kTouchEnded = 2;

    virtual ~LsTouchEvent() = default;

    // Sets the id and appends the item.
    void addLsTouch(engine::RefPtr<LsTouch> item, int id);
    void removeLsTouch(LsTouch* item);
    const std::vector<engine::RefPtr<LsTouch>>& getLsTouches() const { return items_; }

    // Finds the item under the touch (possibly none) and calls touchEventAction; always true.
    bool sendTouchMessage(engine::Touch* touch, int type);
    // Of two items under a finger, the one drawn on top: below their nearest common ancestor
    // (no higher than the owner) the branch with the higher z-order, else the one later in the
    // child list; `a` when they share no ancestor there.
    LsTouch* getPriorityTouch(LsTouch* a, LsTouch* b);

    // item is nullptr when the touch hit none.
    virtual void touchEventAction(LsTouch* item, int type) = 0;

protected:
    // The node the items live under.
    virtual engine::Node* touchEventOwner() = 0;

private:
    std::vector<engine::RefPtr<LsTouch>> items_;
};

}  // namespace screens
