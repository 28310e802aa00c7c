/*
 * Scrolls a container node inside a rectangular view. The container hangs under a clipping node,
 * and its position is the scroll offset, so drags, glides and timed moves all work on that one
 * value. A touch runs from touchBegan through touchMoved to touchEnded, which lets the container
 * glide on or brings it back into range. A new touch or a newly set offset first stops any glide
 * or timed move.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/nodes/clipping_node.h"
#include "engine/nodes/layer_color.h"
#include "engine/scene/actions.h"

namespace engine {

namespace {

constexpr float kAnimatedDuration = 0.15f;
constexpr float kRelocateDuration = 0.2f;
// Per 1/60 s of glide the speed keeps this share; below kGlideStop points per frame it stops.
constexpr float kGlideKeep = 0.95f;
constexpr float kGlideStop = 0.5f;
// Pulled past an end, the container follows the finger at half speed.
constexpr float kBounceDrag = 0.5f;

const char* const kGlideKey = "scroll_view.glide";
const char* const kWatchKey = "scroll_view.watch";

}  // namespace

RefPtr<ScrollView> ScrollView::create(Size viewSize, RefPtr<Node> container) {
    RefPtr<ScrollView> v(new ScrollView());
    v->setViewSize(viewSize);
    if (!container) {
        container = Layer::create();
        container->setContentSize(viewSize);
    }
    v->setContainer(std::move(container));
    return v;
}

ScrollView::ScrollView() {
    touchMode_ = TouchMode::OneByOne;
    touchPriority_ = 0;
    swallows_ = true;
    touchEnabled_ = true;
    clip_ = ClippingNode::create();
    Node::addChild(clip_);
}

ScrollView::~ScrollView() = default;

void ScrollView::setContainer(RefPtr<Node> container) {
    if (container_) clip_->removeChild(container_.get(), true);
    container_ = std::move(container);
    if (!container_) return;
    // Offsets are the container's lower-left corner whatever its anchor.
    container_->setIgnoreAnchorPointForPosition(true);
    container_->setPosition(0, 0);
    clip_->addChild(container_);
}

void ScrollView::setViewSize(Size size) {
    viewSize_ = size;
    // Calls the Node version by name, since this class's setContentSize leads back here and would
    // recurse without end.
    Node::setContentSize(size);
    updateStencil();
}

void ScrollView::setContentSize(Size s) {
    setViewSize(s);
}

void ScrollView::setContainerSize(Size size) {
    if (container_) container_->setContentSize(size);
}

Size ScrollView::getContainerSize() const {
    return container_ ? container_->getContentSize() : Size();
}

void ScrollView::setClippingToBounds(bool on) {
    clipping_ = on;
    updateStencil();
}

void ScrollView::updateStencil() {
    if (!clip_) return;
    if (!clipping_) {
        clip_->setStencil(nullptr);
        stencil_.reset();
        return;
    }
    // The stencil is rebuilt at the current view size, so every size change has to pass through
    // here.
    auto rect = LayerColor::create(Color4B(255, 255, 255, 255), viewSize_.width, viewSize_.height);
    stencil_ = rect;
    clip_->setStencil(rect);
}

Vec2 ScrollView::getContentOffset() const {
    return container_ ? container_->getPosition() : Vec2();
}

Vec2 ScrollView::minContainerOffset() const {
    // The lowest offset lines up the far edges: a 100 wide view on a container 300 wide gives
    // -200. Content smaller than the view gives 0 and cannot scroll. Scale counts.
    if (!container_) return {};
    Size c = container_->getContentSize();
    return {std::min(0.0f, viewSize_.width - c.width * container_->getScaleX()),
            std::min(0.0f, viewSize_.height - c.height * container_->getScaleY())};
}

Vec2 ScrollView::clampOffset(Vec2 o) const {
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    return {std::clamp(o.x, lo.x, hi.x), std::clamp(o.y, lo.y, hi.y)};
}

Vec2 ScrollView::filtered(Vec2 d) const {
    if (direction_ == Direction::Horizontal) d.y = 0;
    if (direction_ == Direction::Vertical) d.x = 0;
    return d;
}

void ScrollView::moveTo(Vec2 offset) {
    if (!container_) return;
    // The delegate hears only of real changes. Timed moves bypass this function and are reported
    // by the watcher in setContentOffsetInDuration.
    if (container_->getPosition() == offset) return;
    container_->setPosition(offset);
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kAnimatedDuration);
        return;
    }
    if (!container_) return;
    container_->stopActionByTag(kScrollActionTag);
    unschedule(kGlideKey);
    gliding_ = false;
    moveTo(offset);
}

void ScrollView::setContentOffsetInDuration(Vec2 offset, float seconds) {
    if (!container_) return;
    unschedule(kGlideKey);
    gliding_ = false;
    container_->stopActionByTag(kScrollActionTag);
    auto move = MoveTo::create(seconds, offset);
    move->setTag(kScrollActionTag);
    container_->runAction(move);
    // Reports the moves of the animation to the delegate, frame by frame.
    Vec2 last = container_->getPosition();
    schedule(
        [this, last](float) mutable {
            Vec2 now = getContentOffset();
            if (now != last && delegate_) delegate_->scrollViewDidScroll(this);
            last = now;
            // The check comes after the report, so the final position still reaches the delegate
            // before the watcher ends.
            if (!container_ || !container_->getActionByTag(kScrollActionTag)) unschedule(kWatchKey);
        },
        0, kWatchKey);
}

bool ScrollView::isScrolling() const {
    return gliding_ || (container_ && container_->getActionByTag(kScrollActionTag) != nullptr);
}

bool ScrollView::isShownOnScreen() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool ScrollView::touchBegan(Touch* touch) {
    // While one touch drags, others are refused. A view under a hidden ancestor takes none.
    if (!container_ || dragging_ || !isShownOnScreen()) return false;
    Vec2 local = convertToNodeSpace(touch->getLocation());
    if (!Rect(0, 0, viewSize_.width, viewSize_.height).containsPoint(local)) return false;
    container_->stopActionByTag(kScrollActionTag);
    unschedule(kGlideKey);
    gliding_ = false;
    dragging_ = true;
    lastTouch_ = local;
    velocity_ = Vec2();
    return true;
}

void ScrollView::touchMoved(Touch* touch) {
    if (!dragging_) return;
    Vec2 local = convertToNodeSpace(touch->getLocation());
    Vec2 delta = filtered(local - lastTouch_);
    lastTouch_ = local;
    Vec2 offset = getContentOffset();
    Vec2 clamped = clampOffset(offset + delta);
    Vec2 next = offset + delta;
    // Without bounce the offset stops at the end. With bounce, a move that would end outside
    // counts half: with a lowest offset of -200, going from -198 by -10 ends at -203.
    if (!bounceable_) {
        next = clamped;
    } else {
        // Past an end the pull is damped.
        if (next.x != clamped.x) next.x = offset.x + delta.x * kBounceDrag;
        if (next.y != clamped.y) next.y = offset.y + delta.y * kBounceDrag;
    }
    // The distance of the last move, after damping, becomes the starting speed of a glide.
    velocity_ = next - offset;
    moveTo(next);
}

void ScrollView::touchEnded(Touch* touch) {
    if (!dragging_) return;
    dragging_ = false;
    Vec2 offset = getContentOffset();
    if (clampOffset(offset) != offset) {
        relocate();
    } else if (velocity_.length() > kGlideStop) {
        startGlide();
    }
}

void ScrollView::touchCancelled(Touch* touch) {
    if (!dragging_) return;
    // A cancelled touch never glides; the container only returns if it is out of range.
    dragging_ = false;
    relocate();
}

void ScrollView::startGlide() {
    gliding_ = true;
    schedule([this](float dt) { glide(dt); }, 0, kGlideKey);
}

void ScrollView::glide(float dt) {
    // Scales by elapsed time in units of 1/60 s. At 1/30 s a speed of 10 falls to 9.025 and the
    // container moves 18.05 points.
    float frames = dt * 60.0f;
    velocity_ = velocity_ * std::pow(kGlideKeep, frames);
    Vec2 offset = getContentOffset();
    Vec2 next = offset + velocity_ * frames;
    Vec2 clamped = clampOffset(next);
    bool hitEnd = clamped != next;
    // With bounce the container may overshoot the end here, and relocate then brings it back.
    if (hitEnd && !bounceable_) next = clamped;
    moveTo(next);
    if (velocity_.length() < kGlideStop || hitEnd) {
        unschedule(kGlideKey);
        gliding_ = false;
        if (hitEnd && bounceable_) relocate();
    }
}

void ScrollView::relocate() {
    Vec2 offset = getContentOffset();
    Vec2 target = clampOffset(offset);
    if (target != offset) setContentOffsetInDuration(target, kRelocateDuration);
}

void ScrollView::onExit() {
    // A drag cut off by leaving the scene must be cleared, or touchBegan would refuse every later
    // touch.
    dragging_ = false;
    Layer::onExit();
}

}  // namespace engine
