#pragma once
// Timed actions on nodes. An action is stepped by the ActionManager once per frame while its
// node runs. Time that overshoots the end of one action in a sequence is carried into the next,
// so a sequence ends at the sum of its durations whatever the frame step.

#include "engine/base/ref.h"
#include "engine/base/small_block_pool.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // A move makes and drops a few hundred actions.
    static void* operator new(size_t size) { return SmallBlockPool::allocate(size); }
    static void operator delete(void* block, size_t size) noexcept {
        SmallBlockPool::release(block, size);
    }

    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    Node* getTarget() const { return target_; }

    virtual void startWithTarget(Node* target) {
        target_ = target;
        done_ = false;
    }
    // Called when the action ends or is stopped; the target is forgotten.
    virtual void stop() { target_ = nullptr; }
    // Advances by dt seconds; returns the part of dt left over once the action is done.
    virtual float advance(float dt) = 0;
    bool isDone() const { return done_; }

protected:
    Node* target_ = nullptr;
    bool done_ = false;
    int tag_ = kInvalidTag;
};

// An action with a known duration (0 for instant ones).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    // Puts the target in the state at fraction t (0..1) of the action.
    virtual void update(float t) {}

protected:
    float duration_ = 0;
};

// Actions whose effect is a function of elapsed / duration.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    float advance(float dt) override;
    float getElapsed() const { return elapsed_; }

protected:
    explicit ActionInterval(float duration) { duration_ = duration < 0 ? 0 : duration; }
    float elapsed_ = 0;
};

// Actions that happen at once.
class ActionInstant : public FiniteTimeAction {
public:
    float advance(float dt) override;
};

}  // namespace engine
