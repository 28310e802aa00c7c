#pragma once
// Items of a Menu. An item is a node with a content rectangle the menu tests touches against,
// a selected state while a finger rests on it, an enabled flag and a callback that fires when a
// touch is released on it. Items carry their tag, which callers use to tell them apart.

#include <functional>
#include <string>

#include "engine/scene/node.h"

namespace engine {

class Menu;

using MenuCallback = std::function<void(Node* sender)>;

class MenuItem : public Node {
public:
    static RefPtr<MenuItem> create(MenuCallback callback = {});

    void setCallback(MenuCallback callback) { callback_ = std::move(callback); }
    bool hasCallback() const { return static_cast<bool>(callback_); }
    // Fires the callback with the item as sender (when enabled).
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    // The touchable area in the parent's space.
    Rect rect() const { return getBoundingBox(); }

protected:
    MenuItem();
    MenuCallback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

// Shows one of three nodes: normal, selected (falls back to normal), disabled (falls back to
// normal). The item takes the normal node's size.
class MenuItemSprite : public MenuItem {
public:
    static RefPtr<MenuItemSprite> create(RefPtr<Node> normal, RefPtr<Node> selected = {},
                                         RefPtr<Node> disabled = {}, MenuCallback callback = {});

    void setNormalImage(RefPtr<Node> n);
    void setSelectedImage(RefPtr<Node> n);
    void setDisabledImage(RefPtr<Node> n);
    Node* getNormalImage() const { return normal_.get(); }
    Node* getSelectedImage() const { return selected_img_.get(); }
    Node* getDisabledImage() const { return disabled_.get(); }

    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;
    void setColor(Color3B c) override;

protected:
    MenuItemSprite();
    void replaceImage(RefPtr<Node>& slot, RefPtr<Node> n);
    void updateImages();

    RefPtr<Node> normal_, selected_img_, disabled_;
};

// Wraps a label (any node); grows a little while selected and greys out while disabled.
class MenuItemLabel : public MenuItem {
public:
    static RefPtr<MenuItemLabel> create(RefPtr<Node> label, MenuCallback callback = {});

    void setLabel(RefPtr<Node> label);
    Node* getLabel() const { return label_.get(); }
    void setDisabledColor(Color3B c) { disabledColor_ = c; }
    Color3B getDisabledColor() const { return disabledColor_; }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;

    static constexpr int kZoomActionTag = 0xc0c001;

protected:
    MenuItemLabel();
    RefPtr<Node> label_;
    Color3B disabledColor_{126, 126, 126};
    Color3B colorBackup_;
    float originalScale_ = 1;
};

}  // namespace engine
