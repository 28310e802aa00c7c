#include "engine/scene/node.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/render/draw_list.h"
#include "engine/scene/action.h"
#include "engine/scene/director.h"

namespace engine {
namespace {
// One counter serves all nodes and only goes up, so no two insertions share a number and siblings
// with equal z have a definite order.
unsigned long g_arrival = 0;
constexpr float kPi = 3.14159265358979323846f;
}  // namespace

RefPtr<Node> Node::create() {
    return RefPtr<Node>(new Node());
}

Node::Node() = default;

Node::~Node() {
    // A node that dies while still holding timers, actions or observers must not leave them behind.
    Director& d = Director::getInstance();
    d.getScheduler().unscheduleAllForTarget(this);
    d.getActionManager().forgetTarget(this);
    d.getNotificationCenter().removeAllObservers(this);
    if (!children_.empty()) ++turnsAndScalesAbove_;
    for (auto& c : children_) c->parent_ = nullptr;
}

void Node::addChild(RefPtr<Node> child, int zOrder, int tag) {
    assert(child && "addChild: null child");
    assert(child->parent_ == nullptr && "addChild: child already has a parent");
    assert(child.get() != this && "addChild: a node cannot be its own child");
    if (!child || child->parent_) return;
    child->parent_ = this;
    ++turnsAndScalesAbove_;
    child->zOrder_ = zOrder;
    if (tag != -1) child->tag_ = tag;
    child->orderOfArrival_ = ++g_arrival;
    Node* raw = child.get();
    children_.push_back(std::move(child));
    childrenDirty_ = true;
    if (running_) {
        raw->onEnter();
        raw->onEnterTransitionDidFinish();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const RefPtr<Node>& c) { return c.get() == child; });
    if (it == children_.end()) return;
    RefPtr<Node> keep = *it;  // keeps the child alive through onExit/cleanup
    const auto at = static_cast<size_t>(it - children_.begin());
    if (running_) child->onExit();
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    ++turnsAndScalesAbove_;
    // onExit may have changed the children; search again unless the child is still where it was.
    if (at < children_.size() && children_[at].get() == child) {
        children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(at));
        return;
    }
    it = std::find_if(children_.begin(), children_.end(),
                      [&](const RefPtr<Node>& c) { return c.get() == child; });
    if (it != children_.end()) children_.erase(it);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    removeChild(getChildByTag(tag), cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    std::vector<RefPtr<Node>> old;
    old.swap(children_);
    for (auto& c : old) {
        if (running_) c->onExit();
        if (cleanup) c->cleanup();
        c->parent_ = nullptr;
        ++turnsAndScalesAbove_;
    }
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int zOrder) {
    if (!child || child->parent_ != this) return;
    child->zOrder_ = zOrder;
    // A fresh arrival number puts the child last among siblings of the same z, even when its z
    // does not change.
    child->orderOfArrival_ = ++g_arrival;
    childrenDirty_ = true;
}

void Node::setLocalZOrder(int z) {
    if (parent_) {
        // Goes through the parent because the order belongs to the parent's list, which has to be
        // marked for sorting.
        parent_->reorderChild(this, z);
    } else {
        zOrder_ = z;
    }
}

// Looks at direct children only and returns the first match in the list's present order, so with
// duplicate tags the result can change after a sort.
Node* Node::getChildByTag(int tag) const {
    for (auto& c : children_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_) return;
    std::stable_sort(children_.begin(), children_.end(),
                     [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
                         if (a->zOrder_ != b->zOrder_) return a->zOrder_ < b->zOrder_;
                         return a->orderOfArrival_ < b->orderOfArrival_;
                     });
    childrenDirty_ = false;
}

// The result refers to the live list, so a caller whose loop may add or remove children has to
// copy it first, as onEnter and onExit do.
const std::vector<RefPtr<Node>>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return children_;
}

// The walk starts at the parent, so a node is not its own ancestor; null gives false.
bool Node::isAncestorOf(const Node* node) const {
    for (const Node* p = node ? node->parent_ : nullptr; p; p = p->parent_)
        if (p == this) return true;
    return false;
}

void Node::updateTransform() const {
    Vec2 anchor = getAnchorPointInPoints();
    float x = position_.x, y = position_.y;
    if (ignoreAnchor_) {
        x += anchor.x;
        y += anchor.y;
    }
    float rad = -rotation_ * kPi / 180.0f;  // clockwise degrees
    // Almost no node is rotated; sin(±0) is ±0, so the shortcut gives the very same matrix.
    float c = 1, s = rad;
    if (rad != 0) {
        c = std::cos(rad);
        s = std::sin(rad);
    }
    AffineTransform t;
    t.a = c * scaleX_;
    t.b = s * scaleX_;
    t.c = -s * scaleY_;
    t.d = c * scaleY_;
    // Pivot around the anchor point.
    t.tx = x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = y - (t.b * anchor.x + t.d * anchor.y);
    transform_ = t;
    transformDirty_ = false;
    static uint64_t stamps = 0;
    transformStamp_ = ++stamps;
}

// Each parent's matrix goes on the left, so the node's own transform applies first and the root's
// last.
AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(Vec2 world) const {
    return worldToNodeTransform().apply(world);
}
Vec2 Node::convertToWorldSpace(Vec2 local) const {
    return nodeToWorldTransform().apply(local);
}
Vec2 Node::convertToNodeSpaceAR(Vec2 world) const {
    return convertToNodeSpace(world) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(Vec2 local) const {
    return convertToWorldSpace(local + getAnchorPointInPoints());
}

Rect Node::getBoundingBox() const {
    return transformRect(Rect(0, 0, contentSize_.width, contentSize_.height),
                         nodeToParentTransform());
}

uint8_t Node::getDisplayedOpacity() const {
    unsigned o = opacity_;
    // Rounds down at each level: 128 under a parent of 128 gives 16384 / 255 = 64.
    for (const Node* p = parent_; p; p = p->parent_) o = o * p->opacity_ / 255;
    return static_cast<uint8_t>(o);
}

void Node::onEnter() {
    // Set before the children are entered: a child added during the walk is then entered by
    // addChild, and the running_ test below keeps it from being entered twice.
    running_ = true;
    resume();
    // Copy: a child's onEnter may change the tree.
    auto kids = getChildren();
    for (auto& c : kids)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    auto kids = getChildren();
    for (auto& c : kids)
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExit() {
    pause();
    running_ = false;
    auto kids = getChildren();
    for (auto& c : kids)
        if (c->parent_ == this && c->running_) c->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    Director::getInstance().getNotificationCenter().removeAllObservers(this);
    // The copied references keep the children alive while their cleanup runs. No sorted order is
    // needed, so children_ is read directly.
    auto kids = children_;
    for (auto& c : kids) c->cleanup();
}

Action* Node::runAction(RefPtr<Action> action) {
    assert(action && "runAction: null action");
    Action* raw = action.get();
    // On a node that is not running the action is added paused; resume() in onEnter sets it going.
    // The returned pointer carries no reference, so it is good only while something else keeps the
    // action.
    Director::getInstance().getActionManager().addAction(std::move(action), this, !running_);
    return raw;
}

void Node::stopAllActions() {
    Director::getInstance().getActionManager().removeAllActionsFromTarget(this);
}
void Node::stopAction(Action* a) {
    Director::getInstance().getActionManager().removeAction(a);
}
void Node::stopActionByTag(int tag) {
    Director::getInstance().getActionManager().removeActionByTag(tag, this);
}
void Node::stopAllActionsByTag(int tag) {
    Director::getInstance().getActionManager().removeAllActionsByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return Director::getInstance().getActionManager().getActionByTag(tag, this);
}
size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance().getActionManager().getNumberOfRunningActionsInTarget(this);
}
size_t Node::getNumberOfRunningActionsByTag(int tag) const {
    return Director::getInstance().getActionManager().getNumberOfRunningActionsByTag(this, tag);
}

void Node::scheduleUpdate(int priority) {
    Scheduler& s = Director::getInstance().getScheduler();
    s.scheduleUpdate(this, priority, [this](float dt) { update(dt); });
    if (!running_) s.pauseTarget(this);
}
void Node::unscheduleUpdate() {
    Director::getInstance().getScheduler().unscheduleUpdate(this);
}

// A key names one timer per node, shared with scheduleOnce: scheduling under a key in use replaces
// the earlier timer.
void Node::schedule(std::function<void(float)> fn, float interval, const std::string& key) {
    Scheduler& s = Director::getInstance().getScheduler();
    s.schedule(this, key, std::move(fn), interval);
    if (!running_) s.pauseTarget(this);
}

void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key) {
    Scheduler& s = Director::getInstance().getScheduler();
    s.scheduleOnce(this, key, std::move(fn), delay);
    if (!running_) s.pauseTarget(this);
}

void Node::unschedule(const std::string& key) {
    Director::getInstance().getScheduler().unschedule(this, key);
}
bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance().getScheduler().isScheduled(this, key);
}
void Node::unscheduleAllCallbacks() {
    Director::getInstance().getScheduler().unscheduleAllForTarget(this);
}

// Acts on this node alone; descendants go on running unless paused themselves. The scheduler does
// not count pauses, so one resume ends several.
void Node::pause() {
    Director::getInstance().getScheduler().pauseTarget(this);
    Director::getInstance().getActionManager().pauseTarget(this);
}

void Node::resume() {
    Director::getInstance().getScheduler().resumeTarget(this);
    Director::getInstance().getActionManager().resumeTarget(this);
}

void Node::visit(DrawList& list, const AffineTransform& parentToWorld, uint8_t parentOpacity) {
    if (!visible_) return;
    AffineTransform world = parentToWorld * nodeToParentTransform();
    uint8_t opacity = static_cast<uint8_t>(unsigned(opacity_) * parentOpacity / 255);
    sortChildrenIfNeeded();
    size_t i = 0;
    for (; i < children_.size() && children_[i]->zOrder_ < 0; ++i)
        children_[i]->visit(list, world, opacity);
    draw(list, world, opacity);
    for (; i < children_.size(); ++i) children_[i]->visit(list, world, opacity);
}

}  // namespace engine
