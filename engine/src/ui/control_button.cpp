/*
 * Builds a push button whose look is remade from per-state styles and whose touches are turned
 * into control events. The style setters store a value and go through needsLayout(), which picks
 * the current state, falls back to the Normal style where that state has nothing of its own, and
 * replaces the title and background children. The touch callbacks keep pushed_, touchInside_ and
 * highlighted_ in step and then run the handlers registered for the event. The press zoom is an
 * action on the button's own scale and is separate from the layout.
 */
#include "engine/ui/control_button.h"

#include <algorithm>

#include "engine/nodes/scale9_sprite.h"
#include "engine/nodes/sprite.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture.h"
#include "engine/scene/actions.h"
#include "engine/text/label_bmfont.h"
#include "engine/text/label_ttf.h"

namespace engine {

namespace {

// A registered sprite frame of this name wins over an image file. The result is null for an empty
// name or when both lookups fail, and needsLayout() then shows no background.
RefPtr<SpriteFrame> pictureFrame(const std::string& name) {
    if (name.empty()) return {};
    if (auto f = SpriteFrameCache::getInstance().getSpriteFrameByName(name)) return f;
    if (auto t = TextureCache::getInstance().addImage(name))
        return SpriteFrame::createWithTexture(t, name);
    return {};
}

}  // namespace

RefPtr<ControlButton> ControlButton::create() {
    RefPtr<ControlButton> b(new ControlButton());
    b->needsLayout();
    return b;
}

RefPtr<ControlButton> ControlButton::create(const std::string& title, const std::string& background,
                                            const std::string& ttfFont, float fontSize) {
    RefPtr<ControlButton> b(new ControlButton());
    // While building_ is set, needsLayout() returns at once, so the setters below cost one layout
    // at the end instead of one each.
    b->building_ = true;
    b->setTitleTTF(ttfFont, fontSize);
    b->setTitleForState(title, ControlState::Normal);
    if (!background.empty()) b->setBackgroundFrameForState(background, ControlState::Normal);
    b->building_ = false;
    b->needsLayout();
    return b;
}

ControlButton::ControlButton() {
    ignoreAnchor_ = false;
    anchorPoint_ = Vec2(0.5f, 0.5f);
    contentSize_ = Size();
    touchMode_ = TouchMode::OneByOne;
    touchPriority_ = TouchDispatcher::kMenuPriority;
    swallows_ = true;
    touchEnabled_ = true;
    styles_[0].hasTitle = styles_[0].hasColor = true;
}

ControlButton::~ControlButton() = default;

// --- handlers ---

void ControlButton::addHandler(ControlEvent event, ControlHandler handler) {
    if (handler) handlers_[event].push_back(std::move(handler));
}

void ControlButton::removeHandlers(ControlEvent event) {
    handlers_.erase(event);
}

void ControlButton::sendActionsForControlEvent(ControlEvent event) {
    auto it = handlers_.find(event);
    if (it == handlers_.end()) return;
    // Handlers may remove the button or change the list.
    RefPtr<ControlButton> keep(this);
    // Looping over a copy keeps the iteration valid when a handler calls addHandler() or
    // removeHandlers(). A handler removed during the loop still runs for this event.
    std::vector<ControlHandler> copy = it->second;
    for (auto& h : copy) h(this, event);
}

// --- state ---

ControlState ControlButton::getState() const {
    // Disabled outranks Highlighted, so highlighting a disabled button does not change the style
    // it shows.
    if (!enabled_) return ControlState::Disabled;
    if (highlighted_) return ControlState::Highlighted;
    return ControlState::Normal;
}

void ControlButton::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Disabling ends a press in progress: with pushed_ false, later moves and the release return
    // early and send nothing. The flag is cleared directly so that the one layout below covers
    // both changes.
    if (!on) {
        pushed_ = false;
        highlighted_ = false;
    }
    needsLayout();
}

void ControlButton::setHighlighted(bool on) {
    if (highlighted_ == on) return;
    highlighted_ = on;
    needsLayout();
    // While a zoom runs the current scale is in between, so baseScale_ is taken only when none is
    // running. With a base of 2.0 a press aims at 2.2; a release at 2.1 stops that zoom and
    // returns to 2.0, not to 2.1.
    if (zoomOnTouchDown_) {
        // The scale the file or the game gave the button is what it returns to.
        if (getActionByTag(kZoomActionTag))
            stopActionByTag(kZoomActionTag);
        else if (on)
            baseScale_ = Vec2(getScaleX(), getScaleY());
        float f = on ? 1.1f : 1.0f;
        auto zoom = ScaleTo::create(0.05f, baseScale_.x * f, baseScale_.y * f);
        zoom->setTag(kZoomActionTag);
        runAction(zoom);
    }
}

// --- styling ---

const ControlButton::StateStyle& ControlButton::style(ControlState s) const {
    return styles_[static_cast<int>(s)];
}

void ControlButton::setTitleForState(const std::string& title, ControlState state) {
    StateStyle& st = styleRef(state);
    st.title = title;
    st.hasTitle = true;
    // Normal is included because the other states may be borrowing its title.
    if (getState() == state || state == ControlState::Normal) needsLayout();
}

// The flag decides, not an empty string, so a state can be given a blank title without falling
// back to Normal.
std::string ControlButton::getTitleForState(ControlState state) const {
    const StateStyle& st = style(state);
    return st.hasTitle ? st.title : style(ControlState::Normal).title;
}

void ControlButton::setTitleColorForState(Color3B color, ControlState state) {
    StateStyle& st = styleRef(state);
    st.color = color;
    st.hasColor = true;
    needsLayout();
}

Color3B ControlButton::getTitleColorForState(ControlState state) const {
    const StateStyle& st = style(state);
    return st.hasColor ? st.color : style(ControlState::Normal).color;
}

void ControlButton::setTitleBMFontForState(const std::string& fntFile, ControlState state) {
    StateStyle& st = styleRef(state);
    st.fntFile = fntFile;
    st.hasFont = true;
    needsLayout();
}

// An empty file set for a state counts as its own choice: needsLayout() then uses the TTF title
// there even if Normal has a bitmap font.
std::string ControlButton::getTitleBMFontForState(ControlState state) const {
    const StateStyle& st = style(state);
    return st.hasFont ? st.fntFile : style(ControlState::Normal).fntFile;
}

void ControlButton::setTitleTTF(const std::string& fontName, float fontSize) {
    ttfFont_ = fontName;
    ttfSize_ = fontSize > 0 ? fontSize : 12;
    needsLayout();
}

void ControlButton::setBackgroundFrameForState(const std::string& frame, ControlState state) {
    StateStyle& st = styleRef(state);
    st.background = frame;
    st.hasBackground = true;
    needsLayout();
}

std::string ControlButton::getBackgroundFrameForState(ControlState state) const {
    const StateStyle& st = style(state);
    return st.hasBackground ? st.background : style(ControlState::Normal).background;
}

void ControlButton::setBackgroundCapInsets(Rect capInsets) {
    capInsets_ = capInsets;
    needsLayout();
}

void ControlButton::setPreferredSize(Size s) {
    preferredSize_ = s;
    needsLayout();
}

void ControlButton::setMargins(float horizontal, float vertical) {
    marginH_ = horizontal;
    marginV_ = vertical;
    needsLayout();
}

void ControlButton::setTitleOffset(Vec2 offset) {
    titleOffset_ = offset;
    needsLayout();
}

void ControlButton::setTitleScale(float scale) {
    titleScale_ = scale;
    needsLayout();
}

// Both children are made anew on each full run, so a pointer kept to the old title or background
// no longer belongs to the button.
void ControlButton::needsLayout() {
    if (building_) return;
    ControlState s = getState();

    if (titleLabel_) removeChild(titleLabel_.get(), true);
    titleLabel_.reset();
    std::string title = getTitleForState(s);
    std::string fnt = getTitleBMFontForState(s);
    if (!fnt.empty()) {
        titleLabel_ = LabelBMFont::create(title, fnt);
    } else {
        titleLabel_ = LabelTTF::create(title, ttfFont_.empty() ? "Helvetica" : ttfFont_, ttfSize_);
    }
    titleLabel_->setColor(getTitleColorForState(s));
    titleLabel_->setScale(titleScale_);
    Size titleSize = titleLabel_->getContentSize();
    titleSize.width *= titleScale_;
    titleSize.height *= titleScale_;

    // The preferred size acts as a minimum. A title of 120 by 30 after scaling, with margins 10
    // and 5, needs 140 by 40; a preferred size of 200 by 30 then gives 200 by 40.
    Size size(std::max(preferredSize_.width, titleSize.width + 2 * marginH_),
              std::max(preferredSize_.height, titleSize.height + 2 * marginV_));
    setContentSize(size);

    if (background_) removeChild(background_.get(), true);
    background_.reset();
    if (RefPtr<SpriteFrame> frame = pictureFrame(getBackgroundFrameForState(s))) {
        if (RefPtr<Scale9Sprite> nine = Scale9Sprite::createWithSpriteFrame(frame, capInsets_)) {
            nine->setPreferredSize(size);
            nine->setAnchorPoint({0.5f, 0.5f});
            nine->setPosition(size.width / 2, size.height / 2);
            background_ = nine;
            addChild(background_, -1);
        }
    }
    titleLabel_->setAnchorPoint({0.5f, 0.5f});
    titleLabel_->setPosition(size.width / 2 + titleOffset_.x, size.height / 2 + titleOffset_.y);
    addChild(titleLabel_, 1);
}

// --- touches ---

bool ControlButton::isShownOnScreen() const {
    // A visible button under a hidden parent must not take touches, so the whole parent chain is
    // checked.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool ControlButton::isTouchInside(Touch* touch) const {
    Vec2 local = convertToNodeSpace(touch->getLocation());
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(local);
}

bool ControlButton::onTouchBegan(Touch* touch) {
    // The pushed_ test refuses a second touch while the first is still held.
    if (!enabled_ || pushed_ || !isShownOnScreen() || !isTouchInside(touch)) return false;
    // Flags and look are settled before the event goes out, so a handler sees the pressed state
    // and nothing here overwrites what it changes.
    pushed_ = true;
    touchInside_ = true;
    setHighlighted(true);
    sendActionsForControlEvent(ControlEvent::TouchDown);
    return true;
}

void ControlButton::onTouchMoved(Touch* touch) {
    if (!pushed_) return;
    if (!enabled_) {
        pushed_ = false;
        setHighlighted(false);
        return;
    }
    bool inside = isTouchInside(touch);
    // Crossing the edge sends one enter or exit event and changes the highlight; moves that stay
    // on one side send the inside or outside event.
    if (inside != touchInside_) {
        touchInside_ = inside;
        setHighlighted(inside);
        sendActionsForControlEvent(inside ? ControlEvent::TouchDragEnter
                                          : ControlEvent::TouchDragExit);
    } else {
        sendActionsForControlEvent(inside ? ControlEvent::TouchDragInside
                                          : ControlEvent::TouchDragOutside);
    }
}

void ControlButton::onTouchEnded(Touch* touch) {
    if (!pushed_) return;
    pushed_ = false;
    setHighlighted(false);
    if (!enabled_) return;
    // The release point decides, not the last touchInside_. It is tested after the highlight is
    // dropped, so against the size of the unpressed layout.
    sendActionsForControlEvent(isTouchInside(touch) ? ControlEvent::TouchUpInside
                                                    : ControlEvent::TouchUpOutside);
}

void ControlButton::onTouchCancelled(Touch* touch) {
    if (!pushed_) return;
    pushed_ = false;
    setHighlighted(false);
    sendActionsForControlEvent(ControlEvent::TouchCancel);
}

void ControlButton::onExit() {
    pushed_ = false;
    if (highlighted_) {
        // Leaving mid-touch: no release will come, so drop the pressed look now.
        stopActionByTag(kZoomActionTag);
        // The scale is set at once, since the zoom back would otherwise depend on an action
        // running while the button leaves.
        if (zoomOnTouchDown_) setScale(baseScale_.x, baseScale_.y);
        highlighted_ = false;
        needsLayout();
    }
    Layer::onExit();
}

}  // namespace engine
