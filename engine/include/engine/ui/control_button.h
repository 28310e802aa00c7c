#pragma once
// A push button with a nine-slice background and a title, styled per state (normal, highlighted,
// disabled). It fires its TouchUpInside handlers when a touch that began on it is released on
// it, and only then.
//
// Touches reach it in one of two ways. Used directly, it registers its own targeted handler at
// the menu priority (-128, swallowing) while it runs. Inside a modal dialog, which takes every
// touch at -129, the dialog forwards them through the public onTouch* functions; the button's
// own handler then never sees them, so nothing fires twice.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/layer.h"

namespace engine {

enum class ControlState { Normal, Highlighted, Disabled };

enum class ControlEvent {
    TouchDown,
    TouchDragInside,
    TouchDragOutside,
    TouchDragEnter,
    TouchDragExit,
    TouchUpInside,
    TouchUpOutside,
    TouchCancel,
    ValueChanged,
};

using ControlHandler = std::function<void(Node* sender, ControlEvent event)>;

class ControlButton : public Layer {
public:
    // An empty button; give it a title and a background per state.
    static RefPtr<ControlButton> create();
    // Title in the system font; background a nine-slice of the picture or frame `background`
    // (file name or sprite-frame name; "" for none).
    static RefPtr<ControlButton> create(const std::string& title, const std::string& background,
                                        const std::string& ttfFont = "", float fontSize = 12);
    ~ControlButton() override;

    // --- handlers ---
    void addHandler(ControlEvent event, ControlHandler handler);
    void removeHandlers(ControlEvent event);
    // Calls every handler of the event with this button as sender.
    void sendActionsForControlEvent(ControlEvent event);

    // --- state ---
    virtual void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    void setHighlighted(bool on);
    bool isHighlighted() const { return highlighted_; }
    ControlState getState() const;
    // True while a touch that began on the button is held.
    bool isPushed() const { return pushed_; }

    // --- styling per state; a state without its own value uses the normal state's ---
    void setTitleForState(const std::string& title, ControlState state);
    std::string getTitleForState(ControlState state) const;
    void setTitleColorForState(Color3B color, ControlState state);
    Color3B getTitleColorForState(ControlState state) const;
    // A bitmap font (.fnt) for the title; "" returns to the system font.
    void setTitleBMFontForState(const std::string& fntFile, ControlState state);
    std::string getTitleBMFontForState(ControlState state) const;
    // System font of the titles that use no bitmap font.
    void setTitleTTF(const std::string& fontName, float fontSize);
    const std::string& getTitleTTF() const { return ttfFont_; }
    float getTitleTTFSize() const { return ttfSize_; }
    // Background picture, stretched as nine-slice: file name or sprite-frame name.
    void setBackgroundFrameForState(const std::string& frame, ControlState state);
    std::string getBackgroundFrameForState(ControlState state) const;
    // The stretched centre of the background picture in points from its top-left corner, y down;
    // an empty rectangle stretches the middle third each way.
    void setBackgroundCapInsets(Rect capInsets);
    Rect getBackgroundCapInsets() const { return capInsets_; }

    // The node showing the current title and background (rebuilt when the state changes).
    Node* getTitleLabel() const { return titleLabel_.get(); }
    Node* getBackground() const { return background_.get(); }

    // Size the button keeps when its title is smaller; (0, 0) = fit the title plus margins.
    void setPreferredSize(Size s);
    Size getPreferredSize() const { return preferredSize_; }
    void setMargins(float horizontal, float vertical);
    // Moves the title off the centre, to leave room for an icon drawn on the button.
    void setTitleOffset(Vec2 offset);
    Vec2 getTitleOffset() const { return titleOffset_; }
    // The title drawn larger or smaller than its font (1 by default), in every state.
    void setTitleScale(float scale);
    float getTitleScale() const { return titleScale_; }
    // Grows a little while highlighted.
    void setZoomOnTouchDown(bool on) { zoomOnTouchDown_ = on; }
    bool getZoomOnTouchDown() const { return zoomOnTouchDown_; }

    // The touch is over the button (its content rectangle).
    bool isTouchInside(Touch* touch) const;

    // --- touches (own handler or forwarded by a dialog) ---
    // Accepts a touch that begins inside an enabled, visible button.
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);

    bool touchBegan(Touch* touch) override { return onTouchBegan(touch); }
    void touchMoved(Touch* touch) override { onTouchMoved(touch); }
    void touchEnded(Touch* touch) override { onTouchEnded(touch); }
    void touchCancelled(Touch* touch) override { onTouchCancelled(touch); }
    void onExit() override;

    // Rebuilds title and background for the current state.
    virtual void needsLayout();

    static constexpr int kZoomActionTag = 0xc0b701;

protected:
    ControlButton();
    bool isShownOnScreen() const;

    struct StateStyle {
        bool hasTitle = false, hasColor = false, hasFont = false, hasBackground = false;
        std::string title;
        Color3B color{255, 255, 255};
        std::string fntFile;
        std::string background;
    };
    const StateStyle& style(ControlState s) const;
    StateStyle& styleRef(ControlState s) { return styles_[static_cast<int>(s)]; }

    StateStyle styles_[3];
    std::string ttfFont_;
    float ttfSize_ = 12;
    Rect capInsets_;
    Vec2 baseScale_{1, 1};
    Size preferredSize_;
    float marginH_ = 12, marginV_ = 6;
    Vec2 titleOffset_;
    float titleScale_ = 1;
    bool zoomOnTouchDown_ = true;

    bool enabled_ = true;
    bool highlighted_ = false;
    bool pushed_ = false;
    bool touchInside_ = false;
    bool building_ = false;
    RefPtr<Node> titleLabel_, background_;
    std::map<ControlEvent, std::vector<ControlHandler>> handlers_;
};

}  // namespace engine
