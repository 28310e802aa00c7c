/*
 * Lets one finger pick among the menu's items. touchBegan moves state_ from Waiting to Tracking
 * and selects the item under the finger, touchMoved shifts the selection as the finger slides, and
 * touchEnded activates the item if the finger is still on it. Each way out, including cancel and
 * onExit, returns state_ to Waiting and unselects the item. The align methods place the children
 * in a row or column centred on the menu's origin.
 */
#include "engine/ui/menu.h"

#include <algorithm>

namespace engine {

RefPtr<Menu> Menu::create() {
    return RefPtr<Menu>(new Menu());
}

Menu::Menu() {
    touchMode_ = TouchMode::OneByOne;
    touchPriority_ = TouchDispatcher::kMenuPriority;
    swallows_ = true;
    touchEnabled_ = true;
    ignoreAnchor_ = true;
}

bool Menu::isShownOnScreen() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
    Vec2 local = convertToNodeSpace(touch->getLocation());
    const auto& kids = getChildren();
    // Topmost first: later children draw over earlier ones.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        // Hidden and disabled items are passed over rather than blocking, so an item beneath them
        // can still take the touch.
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->rect().containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::touchBegan(Touch* touch) {
    // While one finger is tracked, a second one is refused.
    if (state_ != State::Waiting || !enabled_ || !isShownOnScreen()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    selectedItem_ = item;
    item->selected();
    state_ = State::Tracking;
    return true;
}

void Menu::touchMoved(Touch* touch) {
    if (state_ != State::Tracking) return;
    MenuItem* item = itemForTouch(touch);
    if (item == selectedItem_.get()) return;
    if (selectedItem_) selectedItem_->unselected();
    // This may become null when the finger leaves all items; tracking goes on, so sliding onto an
    // item selects it again.
    selectedItem_ = item;
    if (selectedItem_) selectedItem_->selected();
}

void Menu::touchEnded(Touch* touch) {
    if (state_ != State::Tracking) return;
    state_ = State::Waiting;
    // The local reference keeps the item alive if its action removes it. state_ is already
    // Waiting, so that action finds the menu ready for a new touch.
    RefPtr<MenuItem> item = std::move(selectedItem_);
    selectedItem_.reset();
    if (!item) return;
    item->unselected();
    // Fire only when the finger is still on the item it selected.
    if (itemForTouch(touch) == item.get()) item->activate();
}

void Menu::touchCancelled(Touch* touch) {
    if (state_ != State::Tracking) return;
    state_ = State::Waiting;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_.reset();
}

void Menu::onExit() {
    if (state_ == State::Tracking) {
        if (selectedItem_) selectedItem_->unselected();
        selectedItem_.reset();
        state_ = State::Waiting;
    }
    Layer::onExit();
}

void Menu::removeChild(Node* child, bool cleanup) {
    // A removed item must not be activated later. Tracking continues with no selection until the
    // finger finds another item.
    if (selectedItem_.get() == child) selectedItem_.reset();
    Layer::removeChild(child, cleanup);
}

void Menu::alignItemsHorizontally(float padding) {
    // Starting at -padding cancels the one gap too many that the loop adds. Widths 40 and 60 with
    // padding 10 give 110, so x starts at -55 and the centres land at -35 and 25.
    float width = -padding;
    for (auto& c : getChildren()) width += c->getContentSize().width * c->getScaleX() + padding;
    float x = -width / 2;
    for (auto& c : getChildren()) {
        float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

void Menu::alignItemsVertically(float padding) {
    float height = -padding;
    for (auto& c : getChildren()) height += c->getContentSize().height * c->getScaleY() + padding;
    // Begins at the top and works down, so the first child is highest: two heights of 20 with
    // padding 10 put the centres at 15 and -15.
    float y = height / 2;
    for (auto& c : getChildren()) {
        float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

}  // namespace engine
