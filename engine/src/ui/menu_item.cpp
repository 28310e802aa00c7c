/*
 * Gives menu items their callback, their looks for each state and the feedback shown while one is
 * pressed. The base item runs its callback only when enabled. The sprite variant holds up to three
 * child images and shows at most one, chosen from the enabled and selected flags. The label
 * variant has a single child, which it zooms through a tagged action and recolours when disabled.
 */
#include "engine/ui/menu_item.h"

#include "engine/scene/actions.h"

namespace engine {

RefPtr<MenuItem> MenuItem::create(MenuCallback callback) {
    RefPtr<MenuItem> item(new MenuItem());
    item->setCallback(std::move(callback));
    return item;
}

MenuItem::MenuItem() {
    anchorPoint_ = Vec2(0.5f, 0.5f);
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // Keep the item (and its callback) alive even if the callback removes the menu.
    RefPtr<MenuItem> keep(this);
    // A copy is called, so the callback may give the item a new callback without destroying the
    // function that is still running.
    MenuCallback cb = callback_;
    cb(this);
}

// --- MenuItemSprite ---

RefPtr<MenuItemSprite> MenuItemSprite::create(RefPtr<Node> normal, RefPtr<Node> selected,
                                              RefPtr<Node> disabled, MenuCallback callback) {
    RefPtr<MenuItemSprite> item(new MenuItemSprite());
    item->setNormalImage(std::move(normal));
    item->setSelectedImage(std::move(selected));
    item->setDisabledImage(std::move(disabled));
    item->setCallback(std::move(callback));
    return item;
}

MenuItemSprite::MenuItemSprite() = default;

void MenuItemSprite::replaceImage(RefPtr<Node>& slot, RefPtr<Node> n) {
    // Setting the same node again must not detach and re-add it. Otherwise the old child leaves
    // the tree before the slot, one of the three image members, takes the new one. A null image
    // just empties the slot.
    if (slot == n) return;
    if (slot) removeChild(slot.get(), true);
    slot = std::move(n);
    if (slot) {
        slot->setAnchorPoint({0, 0});
        slot->setPosition(0, 0);
        addChild(slot);
    }
    updateImages();
}

void MenuItemSprite::setNormalImage(RefPtr<Node> n) {
    replaceImage(normal_, std::move(n));
    // Only the normal image decides the item's size; clearing it leaves the last size in place.
    if (normal_) setContentSize(normal_->getContentSize());
}
void MenuItemSprite::setSelectedImage(RefPtr<Node> n) {
    replaceImage(selected_img_, std::move(n));
}
void MenuItemSprite::setDisabledImage(RefPtr<Node> n) {
    replaceImage(disabled_, std::move(n));
}

void MenuItemSprite::updateImages() {
    // The normal image is the fallback: a disabled item without a disabled image shows it, and so
    // does a selected item without a selected image.
    Node* shown = normal_.get();
    if (!enabled_ && disabled_)
        shown = disabled_.get();
    else if (enabled_ && selected_ && selected_img_)
        shown = selected_img_.get();
    for (Node* n : {normal_.get(), selected_img_.get(), disabled_.get()})
        if (n) n->setVisible(n == shown);
}

void MenuItemSprite::selected() {
    // The base call goes first because updateImages reads the selected flag.
    MenuItem::selected();
    updateImages();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemSprite::setEnabled(bool on) {
    MenuItem::setEnabled(on);
    updateImages();
}

void MenuItemSprite::setColor(Color3B c) {
    Node::setColor(c);
    for (Node* n : {normal_.get(), selected_img_.get(), disabled_.get()})
        if (n) n->setColor(c);
}

// --- MenuItemLabel ---

RefPtr<MenuItemLabel> MenuItemLabel::create(RefPtr<Node> label, MenuCallback callback) {
    RefPtr<MenuItemLabel> item(new MenuItemLabel());
    item->setLabel(std::move(label));
    item->setCallback(std::move(callback));
    return item;
}

MenuItemLabel::MenuItemLabel() = default;

void MenuItemLabel::setLabel(RefPtr<Node> label) {
    if (label_) removeChild(label_.get(), true);
    label_ = std::move(label);
    if (!label_) return;
    label_->setAnchorPoint({0, 0});
    label_->setPosition(0, 0);
    addChild(label_);
    setContentSize(label_->getContentSize());
    // Remembers the new label's own colour, which setEnabled puts back when the item is enabled
    // again.
    colorBackup_ = label_->getColor();
}

void MenuItemLabel::activate() {
    if (!enabled_) return;
    // Drops a running zoom and restores the scale at once, so the callback sees the item at its
    // normal size.
    stopActionByTag(kZoomActionTag);
    setScale(originalScale_);
    MenuItem::activate();
}

void MenuItemLabel::selected() {
    if (!enabled_) return;
    MenuItem::selected();
    // While a zoom runs, the current scale is an in-between value and must not become the base.
    // With a base of 1, pressing again at 1.1 still aims for 1.2, not 1.32.
    if (Action* a = getActionByTag(kZoomActionTag))
        stopAction(a);
    else
        originalScale_ = getScale();
    auto zoom = ScaleTo::create(0.1f, originalScale_ * 1.2f);
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
}

void MenuItemLabel::unselected() {
    if (!enabled_) return;
    MenuItem::unselected();
    stopActionByTag(kZoomActionTag);
    auto back = ScaleTo::create(0.1f, originalScale_);
    back->setTag(kZoomActionTag);
    runAction(back);
}

void MenuItemLabel::setEnabled(bool on) {
    // Acts only on a change, and so must run before the base call updates the flag. Disabling
    // twice would otherwise save the disabled colour as the backup.
    if (enabled_ != on && label_) {
        if (!on) {
            colorBackup_ = label_->getColor();
            label_->setColor(disabledColor_);
        } else {
            label_->setColor(colorBackup_);
        }
    }
    MenuItem::setEnabled(on);
}

}  // namespace engine
