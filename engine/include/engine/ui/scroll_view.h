#pragma once
// A window onto a larger container node. The view covers (0, 0, view size) of the scroll view's
// space (its position is its lower-left corner) and clips what the container draws outside it.
// The content offset is the container's position: (0, 0) shows the container's lower-left
// corner; scrolling towards its far end makes the offset negative.
//
// Its own touch handling (a targeted handler at priority 0 that swallows, on by default) drags
// the container along the allowed direction and lets it glide after a flick; with bounce on, the
// container may be pulled past its ends and springs back on release. Callers that move the
// container themselves switch the touch handling off and set offsets.

#include "engine/scene/layer.h"

namespace engine {

class ClippingNode;
class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // After every change of the offset (drag, glide, animation or a set).
    virtual void scrollViewDidScroll(ScrollView* view) {}
};

class ScrollView : public Layer {
public:
    enum class Direction { Horizontal, Vertical, Both };

    // Without a container an empty one (of the view's size) is made.
    static RefPtr<ScrollView> create(Size viewSize, RefPtr<Node> container = {});
    ~ScrollView() override;

    void setContainer(RefPtr<Node> container);
    Node* getContainer() const { return container_.get(); }
    void setViewSize(Size size);
    Size getViewSize() const { return viewSize_; }
    // The container's content size.
    void setContainerSize(Size size);
    Size getContainerSize() const;

    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    void setBounceable(bool on) { bounceable_ = on; }
    bool isBounceable() const { return bounceable_; }
    void setClippingToBounds(bool on);
    bool isClippingToBounds() const { return clipping_; }
    void setDelegate(ScrollViewDelegate* d) { delegate_ = d; }

    // Sets the offset at once, or moves there over 0.15 s. Offsets outside the limits are kept
    // as given (callers paging through content move freely).
    void setContentOffset(Vec2 offset, bool animated = false);
    void setContentOffsetInDuration(Vec2 offset, float seconds);
    Vec2 getContentOffset() const;
    // The offsets that show the container's far end and its start.
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const { return {0, 0}; }
    bool isDragging() const { return dragging_; }
    // True while an animated offset or a glide is under way.
    bool isScrolling() const;

    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;
    void onExit() override;

    void setContentSize(Size s) override;

    static constexpr int kScrollActionTag = 0x5c0011;

protected:
    ScrollView();
    bool isShownOnScreen() const;
    Vec2 clampOffset(Vec2 o) const;
    Vec2 filtered(Vec2 delta) const;
    void moveTo(Vec2 offset);
    void startGlide();
    void glide(float dt);
    void relocate();
    void updateStencil();

    RefPtr<ClippingNode> clip_;
    RefPtr<Node> stencil_;
    RefPtr<Node> container_;
    Size viewSize_;
    Direction direction_ = Direction::Both;
    bool bounceable_ = true;
    bool clipping_ = true;
    bool dragging_ = false;
    bool gliding_ = false;
    Vec2 lastTouch_;
    Vec2 velocity_;
    ScrollViewDelegate* delegate_ = nullptr;
};

}  // namespace engine
