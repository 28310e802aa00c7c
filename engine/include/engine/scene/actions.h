/*
 * Turns the parameters given to a create() function into changes of a node's state over time or at
 * one moment. The order of calls is startWithTarget(), which sets the target, then advance() with
 * each frame's dt, then stop(), which forgets the target. Between them update(t) puts the node in
 * the state for fraction t. Composites hold their parts by RefPtr and must pass these calls on
 * themselves, because the ActionManager lists only the action it was given. Time a part does not
 * use comes back from advance() for whatever follows it.
 */
#pragma once
// The concrete actions: movement, scaling, rotation, fading, blinking, tinting, visibility,
// delays, calls, and the composites (sequence, spawn, repeat, repeat forever, easing).
// Each action object runs on one node once; build a new one for each use.

#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/scene/action.h"

namespace engine {

class MoveTo : public ActionInterval {
public:
    static RefPtr<MoveTo> create(float duration, Vec2 to);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveTo(float d, Vec2 to) : ActionInterval(d), to_(to) {}
    // The constructor sets only to_; from_ means nothing until startWithTarget() has run.
    Vec2 from_, to_;
};

class MoveBy : public ActionInterval {
public:
    static RefPtr<MoveBy> create(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy(float d, Vec2 delta) : ActionInterval(d), delta_(delta) {}
    // delta_ is relative, so the end point is known only once the action starts: a delta of (10,
    // 0) ends at x = 15 for a node then at x = 5.
    Vec2 from_, delta_;
};

// A hop along a parabola: `height` at the top, `jumps` hops, ending `delta` away.
class JumpBy : public ActionInterval {
public:
    static RefPtr<JumpBy> create(float duration, Vec2 delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    // The hops share the duration: with 2 jumps the node is at the top of the first hop at t =
    // 0.25 and has landed halfway along delta_ at t = 0.5.
    void update(float t) override;

protected:
    JumpBy(float d, Vec2 delta, float h, int j)
        : ActionInterval(d), delta_(delta), height_(h), jumps_(j) {}
    Vec2 from_, delta_;
    float height_;
    int jumps_;
};

class ScaleTo : public ActionInterval {
public:
    static RefPtr<ScaleTo> create(float duration, float scale);
    static RefPtr<ScaleTo> create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo(float d, float sx, float sy) : ActionInterval(d), toX_(sx), toY_(sy) {}
    float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

// Differs from ScaleTo only in how it starts. update() is inherited and works towards an end
// scale, so startWithTarget() has to supply one from the factors: a factor of 2 on a node at scale
// 1.5 means an end scale of 3.
class ScaleBy : public ScaleTo {
public:
    static RefPtr<ScaleBy> create(float duration, float scale);
    static RefPtr<ScaleBy> create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;

protected:
    // The factors go to ScaleTo as well, so toX_ and toY_ hold plain factors, not end scales,
    // until the action starts.
    ScaleBy(float d, float sx, float sy) : ScaleTo(d, sx, sy), byX_(sx), byY_(sy) {}
    float byX_, byY_;
};

class RotateBy : public ActionInterval {
public:
    static RefPtr<RotateBy> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateBy(float d, float deg) : ActionInterval(d), by_(deg) {}
    float from_ = 0, by_;
};

class RotateTo : public ActionInterval {
public:
    static RefPtr<RotateTo> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateTo(float d, float deg) : ActionInterval(d), to_(deg) {}
    float from_ = 0, to_;
};

// Opacity from its value at start to `to`.
class FadeTo : public ActionInterval {
public:
    static RefPtr<FadeTo> create(float duration, uint8_t to);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo(float d, uint8_t to) : ActionInterval(d), to_(to) {}
    // An argument above 255 wraps when converted to uint8_t, so 256 becomes 0. Subtracting the two
    // fields is done in int, which lets a fade downwards have a negative difference: 200 to 100
    // gives -100.
    uint8_t from_ = 255, to_;
};

// Opacity from 0 to 255, whatever it was.
class FadeIn : public ActionInterval {
public:
    static RefPtr<FadeIn> create(float duration);
    void update(float t) override;

protected:
    explicit FadeIn(float d) : ActionInterval(d) {}
};

// Opacity from 255 to 0, whatever it was.
class FadeOut : public ActionInterval {
public:
    static RefPtr<FadeOut> create(float duration);
    void update(float t) override;

protected:
    explicit FadeOut(float d) : ActionInterval(d) {}
};

class TintTo : public ActionInterval {
public:
    static RefPtr<TintTo> create(float duration, Color3B to);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    TintTo(float d, Color3B to) : ActionInterval(d), to_(to) {}
    Color3B from_, to_;
};

// Toggles visibility `times` times over the duration; restores the visibility it found on stop.
class Blink : public ActionInterval {
public:
    static RefPtr<Blink> create(float duration, int times);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    // The visibility has to be put back while target_ is still set, since Action::stop() clears
    // it.
    void stop() override;

protected:
    Blink(float d, int times) : ActionInterval(d), times_(times) {}
    int times_;
    bool originalVisible_ = true;
};

// Leaves update() as the empty base version: only time passes, which holds back the later parts of
// a sequence.
class DelayTime : public ActionInterval {
public:
    static RefPtr<DelayTime> create(float duration);

protected:
    explicit DelayTime(float d) : ActionInterval(d) {}
};

class Show : public ActionInstant {
public:
    static RefPtr<Show> create();
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static RefPtr<Hide> create();
    void update(float t) override;
};

class Place : public ActionInstant {
public:
    static RefPtr<Place> create(Vec2 pos);
    void update(float t) override;

protected:
    explicit Place(Vec2 p) : pos_(p) {}
    Vec2 pos_;
};

// Removes its node from the parent (with cleanup).
class RemoveSelf : public ActionInstant {
public:
    static RefPtr<RemoveSelf> create();
    // Removing the node may end its life and stop this action while it is still running, so
    // target_ cannot be relied on afterwards.
    void update(float t) override;
};

// Calls a closure. The node form hands the action's target to the closure; data travels in
// the closure's captures.
class CallFunc : public ActionInstant {
public:
    static RefPtr<CallFunc> create(std::function<void()> fn);
    // The closure's parameters choose the overload; one callable both with and without a Node*
    // would be ambiguous. A RefPtr to the target among the captures keeps the node alive as long
    // as the action exists.
    static RefPtr<CallFunc> create(std::function<void(Node*)> fn);
    void update(float t) override;

protected:
    std::function<void()> fn_;
    std::function<void(Node*)> fnNode_;
};

// The parts of a sequence or a spawn, in the actions' own pool.
using ActionList =
    std::vector<RefPtr<FiniteTimeAction>, SmallBlockAllocator<RefPtr<FiniteTimeAction>>>;

class Sequence : public FiniteTimeAction {
public:
    static RefPtr<Sequence> create(std::initializer_list<RefPtr<FiniteTimeAction>> actions);
    // A vector with the default allocator is a different type from ActionList, so the parts have
    // to be transferred one by one.
    static RefPtr<Sequence> create(std::vector<RefPtr<FiniteTimeAction>> actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    // With parts of 0.3 s and 0.5 s and steps of 0.2 s, the second step overshoots the first part
    // by 0.1 s; the second part gets that at once, and the whole ends at 0.8 s.
    float advance(float dt) override;
    void update(float t) override;

protected:
    explicit Sequence(ActionList actions);
    ActionList actions_;
    size_t current_ = 0;
    bool currentStarted_ = false;
    float elapsed_ = 0;
};

class Spawn : public FiniteTimeAction {
public:
    static RefPtr<Spawn> create(std::initializer_list<RefPtr<FiniteTimeAction>> actions);
    static RefPtr<Spawn> create(std::vector<RefPtr<FiniteTimeAction>> actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    // The parts run side by side, so the time left over is what remains after the longest: parts
    // of 0.2 s and 0.5 s given one step of 0.6 s leave 0.1 s.
    float advance(float dt) override;
    void update(float t) override;

protected:
    explicit Spawn(ActionList actions);
    ActionList actions_;
    float elapsed_ = 0;
};

class Repeat : public FiniteTimeAction {
public:
    // The count is unsigned: a negative argument converts to a huge number of rounds.
    static RefPtr<Repeat> create(RefPtr<FiniteTimeAction> inner, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    float advance(float dt) override;

protected:
    Repeat(RefPtr<FiniteTimeAction> inner, unsigned times);
    // One object serves every round, so its startWithTarget() must reset whatever the previous
    // round left in it.
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_, count_ = 0;
};

// Derives from Action, not FiniteTimeAction, as it has no duration; the types thus keep it out of
// sequences, spawns, Repeat and the easings.
class RepeatForever : public Action {
public:
    static RefPtr<RepeatForever> create(RefPtr<FiniteTimeAction> inner);
    void startWithTarget(Node* target) override;
    void stop() override;
    float advance(float dt) override;

protected:
    explicit RepeatForever(RefPtr<FiniteTimeAction> inner) : inner_(std::move(inner)) {}
    RefPtr<FiniteTimeAction> inner_;
};

// Eases the time of an inner action: sine in (slow start) and sine out (slow end).
class EaseSineIn : public ActionInterval {
public:
    static RefPtr<EaseSineIn> create(RefPtr<FiniteTimeAction> inner);
    void startWithTarget(Node* target) override;
    void stop() override;
    // Bends t before the inner action sees it: on the usual sine curve t = 0.5 becomes about 0.29
    // here and about 0.71 in EaseSineOut.
    void update(float t) override;

protected:
    explicit EaseSineIn(RefPtr<FiniteTimeAction> inner);
    RefPtr<FiniteTimeAction> inner_;
};

// Inherits the holding, starting and stopping of the inner action; only the curve in update()
// differs.
class EaseSineOut : public EaseSineIn {
public:
    static RefPtr<EaseSineOut> create(RefPtr<FiniteTimeAction> inner);
    void update(float t) override;

protected:
    using EaseSineIn::EaseSineIn;
};

}  // namespace engine
