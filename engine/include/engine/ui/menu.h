#pragma once
// A menu holds menu items and takes touches for them: one targeted handler at the menu
// priority (-128) that swallows what it claims. A touch that begins on an enabled, visible item
// selects it; the selection follows the finger from item to item; releasing on an item fires it.
// A touch that begins on no item is left to the handlers below.

#include "engine/scene/layer.h"
#include "engine/ui/menu_item.h"

namespace engine {

class Menu : public Layer {
public:
    static RefPtr<Menu> create();

    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    // The item currently selected by a finger, or nullptr.
    MenuItem* getSelectedItem() const { return selectedItem_.get(); }

    // Lays the items out in one row or column, `padding` points apart, centred on the menu's
    // origin.
    void alignItemsHorizontally(float padding = 5);
    void alignItemsVertically(float padding = 5);

    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;
    void onExit() override;
    void removeChild(Node* child, bool cleanup = true) override;

protected:
    Menu();
    MenuItem* itemForTouch(Touch* touch) const;
    bool isShownOnScreen() const;

    enum class State { Waiting, Tracking };
    State state_ = State::Waiting;
    bool enabled_ = true;
    RefPtr<MenuItem> selectedItem_;
};

}  // namespace engine
