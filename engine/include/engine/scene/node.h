#pragma once
// The node tree. A node owns its children through counted references; children are kept in
// z-order, then in the order they were added. Position is where the anchor point sits in the
// parent, unless the anchor is told not to count for positioning (layers and scenes), in which
// case position is the node's lower-left corner.

#include <functional>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"

namespace engine {

class Action;
class DrawList;

class Node : public Ref {
public:
    static RefPtr<Node> create();
    ~Node() override;

    // --- tree ---
    virtual void addChild(RefPtr<Node> child, int zOrder = 0, int tag = -1);
    // cleanup stops the child's actions and scheduled calls (and those of its subtree).
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void reorderChild(Node* child, int zOrder);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Sorted by z-order, then order of arrival.
    const std::vector<RefPtr<Node>>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    bool isAncestorOf(const Node* node) const;

    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    int getLocalZOrder() const { return zOrder_; }
    void setLocalZOrder(int z);

    // Arbitrary data a caller hangs on the node; kept alive with the node.
    void setUserObject(RefPtr<Ref> obj) { userObject_ = std::move(obj); }
    Ref* getUserObject() const { return userObject_.get(); }
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

    // --- geometry ---
    virtual void setPosition(Vec2 p) {
        position_ = p;
        transformDirty_ = true;
    }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    virtual void setAnchorPoint(Vec2 a) {
        anchorPoint_ = a;
        transformDirty_ = true;
    }
    Vec2 getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const {
        return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
    }
    void setIgnoreAnchorPointForPosition(bool ignore) {
        ignoreAnchor_ = ignore;
        transformDirty_ = true;
    }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setContentSize(Size s) {
        contentSize_ = s;
        transformDirty_ = true;
    }
    Size getContentSize() const { return contentSize_; }
    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy) {
        scaleX_ = sx;
        scaleY_ = sy;
        transformDirty_ = true;
        if (!children_.empty()) ++turnsAndScalesAbove_;
    }
    void setScaleX(float s) { setScale(s, scaleY_); }
    void setScaleY(float s) { setScale(scaleX_, s); }
    // The x scale; callers that scale both ways use it as "the" scale.
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise.
    void setRotation(float degrees) {
        rotation_ = degrees;
        transformDirty_ = true;
        if (!children_.empty()) ++turnsAndScalesAbove_;
    }
    float getRotation() const { return rotation_; }

    // Parent space <- node space. Kept until position, anchor, size, scale or rotation change.
    const AffineTransform& nodeToParentTransform() const {
        if (transformDirty_) updateTransform();
        return transform_;
    }
    AffineTransform nodeToWorldTransform() const;
    // Changes whenever the transform above is worked out anew; no two states of any nodes share
    // a stamp, so equal stamps along a chain of parents mean an equal world transform.
    uint64_t transformStamp() const {
        nodeToParentTransform();
        return transformStamp_;
    }
    // Changes whenever a node with children is scaled or turned and whenever any node changes
    // parent: while it stands still, the scale and turn a node gets from its parents (the linear
    // part of its world transform, computed by the same steps) cannot have changed.
    static uint64_t turnsAndScalesAbove() { return turnsAndScalesAbove_; }
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // Same, relative to the anchor point.
    Vec2 convertToNodeSpaceAR(Vec2 world) const;
    Vec2 convertToWorldSpaceAR(Vec2 local) const;
    // The node's rectangle in its parent's space.
    Rect getBoundingBox() const;

    // --- appearance ---
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }
    // Opacity cascades: what is drawn is the product of the node's and its ancestors' opacity.
    uint8_t getDisplayedOpacity() const;

    // --- lifecycle ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    // Stops actions and scheduled calls of this node and its subtree.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- actions ---
    Action* runAction(RefPtr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;
    size_t getNumberOfRunningActionsByTag(int tag) const;

    // --- scheduling ---
    // Calls update(dt) every frame while the node runs.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    virtual void update(float dt) {}
    // A repeating call every `interval` seconds (0 = every frame), identified by key.
    void schedule(std::function<void(float)> fn, float interval, const std::string& key);
    void scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Pauses and resumes this node's actions and scheduled calls (not its children's).
    void pause();
    void resume();

    // --- drawing ---
    // Visits the subtree: children with negative z first, then this node, then the rest.
    virtual void visit(DrawList& list, const AffineTransform& parentToWorld, uint8_t parentOpacity);
    // Draws only this node, in world space.
    virtual void draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t opacity) {}

protected:
    Node();
    void sortChildrenIfNeeded() const;
    void updateTransform() const;

    // What visit() reads of every node every frame comes first, so a node costs the drawing
    // pass two cache lines rather than three.
    Node* parent_ = nullptr;
    mutable std::vector<RefPtr<Node>> children_;
    mutable bool childrenDirty_ = false;
    // The geometry below is cached as transform_; change it through the setters (constructors
    // may assign it directly: a new node starts stale).
    mutable bool transformDirty_ = true;
    bool visible_ = true;
    bool ignoreAnchor_ = false;
    uint8_t opacity_ = 255;
    int zOrder_ = 0;
    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    Color3B color_;
    bool running_ = false;
    mutable AffineTransform transform_;
    mutable uint64_t transformStamp_ = 0;
    static inline uint64_t turnsAndScalesAbove_ = 0;

    int tag_ = -1;
    unsigned long orderOfArrival_ = 0;
    std::string name_;
    RefPtr<Ref> userObject_;
    void* userData_ = nullptr;
};

}  // namespace engine
