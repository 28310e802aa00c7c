#include "engine/scene/actions.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/base/rounding.h"
#include "engine/scene/node.h"

namespace engine {
namespace {
constexpr float kHalfPi = 1.57079632679489661923f;
template <class T>
T lerp(T a, T b, float t) {
    return a + (b - a) * t;
}
}  // namespace

RefPtr<MoveTo> MoveTo::create(float d, Vec2 to) {
    return RefPtr<MoveTo>(new MoveTo(d, to));
}
void MoveTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getPosition();
}
void MoveTo::update(float t) {
    if (target_) target_->setPosition(from_ + (to_ - from_) * t);
}

RefPtr<MoveBy> MoveBy::create(float d, Vec2 delta) {
    return RefPtr<MoveBy>(new MoveBy(d, delta));
}
void MoveBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getPosition();
}
void MoveBy::update(float t) {
    if (target_) target_->setPosition(from_ + delta_ * t);
}

RefPtr<JumpBy> JumpBy::create(float d, Vec2 delta, float h, int jumps) {
    return RefPtr<JumpBy>(new JumpBy(d, delta, h, jumps < 1 ? 1 : jumps));
}
void JumpBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getPosition();
}
void JumpBy::update(float t) {
    if (!target_) return;
    // The fraction is the place within the current hop. With 2 jumps and t = 0.25 it is 0.5, and y
    // = height * 4 * 0.5 * 0.5 = height, the top of the first hop.
    float frac = std::fmod(t * jumps_, 1.0f);
    // Puts the node on the ground at the end, even for a t slightly above 1.
    if (t >= 1.0f) frac = 0;
    float y = height_ * 4 * frac * (1 - frac);
    target_->setPosition(from_ + delta_ * t + Vec2(0, y));
}

RefPtr<ScaleTo> ScaleTo::create(float d, float s) {
    return RefPtr<ScaleTo>(new ScaleTo(d, s, s));
}
RefPtr<ScaleTo> ScaleTo::create(float d, float sx, float sy) {
    return RefPtr<ScaleTo>(new ScaleTo(d, sx, sy));
}
void ScaleTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    fromX_ = t->getScaleX();
    fromY_ = t->getScaleY();
}
void ScaleTo::update(float t) {
    if (target_) target_->setScale(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t));
}

RefPtr<ScaleBy> ScaleBy::create(float d, float s) {
    return RefPtr<ScaleBy>(new ScaleBy(d, s, s));
}
RefPtr<ScaleBy> ScaleBy::create(float d, float sx, float sy) {
    return RefPtr<ScaleBy>(new ScaleBy(d, sx, sy));
}
void ScaleBy::startWithTarget(Node* t) {
    ScaleTo::startWithTarget(t);
    toX_ = fromX_ * byX_;
    toY_ = fromY_ * byY_;
}

RefPtr<RotateBy> RotateBy::create(float d, float deg) {
    return RefPtr<RotateBy>(new RotateBy(d, deg));
}
void RotateBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getRotation();
}
void RotateBy::update(float t) {
    if (target_) target_->setRotation(from_ + by_ * t);
}

RefPtr<RotateTo> RotateTo::create(float d, float deg) {
    return RefPtr<RotateTo>(new RotateTo(d, deg));
}
void RotateTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getRotation();
}
void RotateTo::update(float t) {
    if (target_) target_->setRotation(lerp(from_, to_, t));
}

RefPtr<FadeTo> FadeTo::create(float d, uint8_t to) {
    return RefPtr<FadeTo>(new FadeTo(d, to));
}
void FadeTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getOpacity();
}
void FadeTo::update(float t) {
    if (target_)
        target_->setOpacity(static_cast<uint8_t>(roundHalfAway(lerp<float>(from_, to_, t))));
}

RefPtr<FadeIn> FadeIn::create(float d) {
    return RefPtr<FadeIn>(new FadeIn(d));
}
void FadeIn::update(float t) {
    if (target_) target_->setOpacity(static_cast<uint8_t>(roundHalfAway(255 * t)));
}

RefPtr<FadeOut> FadeOut::create(float d) {
    return RefPtr<FadeOut>(new FadeOut(d));
}
void FadeOut::update(float t) {
    if (target_) target_->setOpacity(static_cast<uint8_t>(roundHalfAway(255 * (1 - t))));
}

RefPtr<TintTo> TintTo::create(float d, Color3B to) {
    return RefPtr<TintTo>(new TintTo(d, to));
}
void TintTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getColor();
}
void TintTo::update(float t) {
    if (!target_) return;
    auto ch = [t](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>(roundHalfAway(lerp<float>(a, b, t)));
    };
    target_->setColor({ch(from_.r, to_.r), ch(from_.g, to_.g), ch(from_.b, to_.b)});
}

RefPtr<Blink> Blink::create(float d, int times) {
    return RefPtr<Blink>(new Blink(d, times < 1 ? 1 : times));
}
void Blink::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    originalVisible_ = t->isVisible();
}
void Blink::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setVisible(originalVisible_);
        return;
    }
    float slice = 1.0f / times_;
    target_->setVisible(std::fmod(t, slice) > slice / 2);
}
void Blink::stop() {
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

RefPtr<DelayTime> DelayTime::create(float d) {
    return RefPtr<DelayTime>(new DelayTime(d));
}

RefPtr<Show> Show::create() {
    return RefPtr<Show>(new Show());
}
void Show::update(float) {
    if (target_) target_->setVisible(true);
}
RefPtr<Hide> Hide::create() {
    return RefPtr<Hide>(new Hide());
}
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}
RefPtr<Place> Place::create(Vec2 p) {
    return RefPtr<Place>(new Place(p));
}
void Place::update(float) {
    if (target_) target_->setPosition(pos_);
}
RefPtr<RemoveSelf> RemoveSelf::create() {
    return RefPtr<RemoveSelf>(new RemoveSelf());
}
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParent(true);
}

RefPtr<CallFunc> CallFunc::create(std::function<void()> fn) {
    auto a = RefPtr<CallFunc>(new CallFunc());
    a->fn_ = std::move(fn);
    return a;
}
RefPtr<CallFunc> CallFunc::create(std::function<void(Node*)> fn) {
    auto a = RefPtr<CallFunc>(new CallFunc());
    a->fnNode_ = std::move(fn);
    return a;
}
void CallFunc::update(float) {
    if (!target_) return;
    RefPtr<Node> keep(target_);  // the call may remove the node from its parent
    // Each create() fills one of the two functions. The tests matter because calling an empty
    // std::function throws.
    if (fn_) fn_();
    if (fnNode_) fnNode_(keep.get());
}

// --- Sequence ---

RefPtr<Sequence> Sequence::create(std::initializer_list<RefPtr<FiniteTimeAction>> actions) {
    return RefPtr<Sequence>(new Sequence(ActionList(actions)));
}
RefPtr<Sequence> Sequence::create(std::vector<RefPtr<FiniteTimeAction>> actions) {
    return RefPtr<Sequence>(new Sequence(ActionList(std::make_move_iterator(actions.begin()),
                                                    std::make_move_iterator(actions.end()))));
}
Sequence::Sequence(ActionList actions) : actions_(std::move(actions)) {
    std::erase_if(actions_, [](const RefPtr<FiniteTimeAction>& a) { return !a; });
    for (auto& a : actions_) duration_ += a->getDuration();
}
void Sequence::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
    elapsed_ = 0;
}
void Sequence::stop() {
    if (current_ < actions_.size() && currentStarted_ && actions_[current_]->getTarget())
        actions_[current_]->stop();
    FiniteTimeAction::stop();
}
float Sequence::advance(float dt) {
    // Whoever steps an action holds it (the action manager, or the composite or easing it is
    // part of, which never lets its parts go before it dies), so a call inside that stops and
    // drops it leaves it alive until the step returns.
    if (done_) return dt;
    elapsed_ += dt;
    while (current_ < actions_.size()) {
        Node* target = target_;
        if (!target) return 0;  // stopped from inside a step
        FiniteTimeAction* a = actions_[current_].get();
        if (!currentStarted_) {
            a->startWithTarget(target);
            currentStarted_ = true;
        }
        dt = a->advance(dt);
        if (!target_) return 0;
        if (!a->isDone()) return 0;
        a->stop();
        ++current_;
        currentStarted_ = false;
    }
    done_ = true;
    return dt;
}
void Sequence::update(float t) {
    float goal = t * duration_;
    if (goal > elapsed_) advance(goal - elapsed_);
}

// --- Spawn ---

RefPtr<Spawn> Spawn::create(std::initializer_list<RefPtr<FiniteTimeAction>> actions) {
    return RefPtr<Spawn>(new Spawn(ActionList(actions)));
}
RefPtr<Spawn> Spawn::create(std::vector<RefPtr<FiniteTimeAction>> actions) {
    return RefPtr<Spawn>(new Spawn(ActionList(std::make_move_iterator(actions.begin()),
                                              std::make_move_iterator(actions.end()))));
}
Spawn::Spawn(ActionList actions) : actions_(std::move(actions)) {
    std::erase_if(actions_, [](const RefPtr<FiniteTimeAction>& a) { return !a; });
    for (auto& a : actions_) duration_ = std::max(duration_, a->getDuration());
}
void Spawn::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    for (auto& a : actions_) a->startWithTarget(target);
}
void Spawn::stop() {
    for (auto& a : actions_)
        if (a->getTarget()) a->stop();
    FiniteTimeAction::stop();
}
float Spawn::advance(float dt) {
    if (done_) return dt;
    elapsed_ += dt;
    bool all = true;
    for (auto& a : actions_) {
        if (!target_) return 0;
        if (a->isDone()) continue;
        a->advance(dt);
        if (a->isDone()) {
            a->stop();
        } else {
            all = false;
        }
    }
    if (!all) return 0;
    done_ = true;
    return std::max(0.0f, elapsed_ - duration_);
}
void Spawn::update(float t) {
    float goal = t * duration_;
    if (goal > elapsed_) advance(goal - elapsed_);
}

// --- Repeat ---

RefPtr<Repeat> Repeat::create(RefPtr<FiniteTimeAction> inner, unsigned times) {
    return RefPtr<Repeat>(new Repeat(std::move(inner), times));
}
Repeat::Repeat(RefPtr<FiniteTimeAction> inner, unsigned times)
    : inner_(std::move(inner)), times_(times) {
    duration_ = inner_ ? inner_->getDuration() * static_cast<float>(times_) : 0;
}
void Repeat::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    count_ = 0;
    if (inner_ && times_ > 0) inner_->startWithTarget(target);
}
void Repeat::stop() {
    if (inner_ && inner_->getTarget()) inner_->stop();
    FiniteTimeAction::stop();
}
float Repeat::advance(float dt) {
    if (done_) return dt;
    if (!inner_ || times_ == 0) {
        done_ = true;
        return dt;
    }
    while (true) {
        Node* target = target_;
        dt = inner_->advance(dt);
        if (!target_) return 0;
        if (!inner_->isDone()) return 0;
        inner_->stop();
        if (++count_ >= times_) {
            done_ = true;
            return dt;
        }
        // Bounded by times_: instant inner actions all run in this frame.
        inner_->startWithTarget(target);
    }
}

// --- RepeatForever ---

RefPtr<RepeatForever> RepeatForever::create(RefPtr<FiniteTimeAction> inner) {
    return RefPtr<RepeatForever>(new RepeatForever(std::move(inner)));
}
void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}
void RepeatForever::stop() {
    if (inner_ && inner_->getTarget()) inner_->stop();
    Action::stop();
}
float RepeatForever::advance(float dt) {
    if (!inner_) return 0;
    // Never loops more than a frame's worth: a zero-length inner action runs once per frame.
    for (int guard = 0; guard < 1000; ++guard) {
        Node* target = target_;
        dt = inner_->advance(dt);
        if (!target_ || !inner_->isDone()) return 0;
        inner_->stop();
        inner_->startWithTarget(target);
        if (inner_->getDuration() <= 0 || dt <= 0) return 0;
    }
    return 0;
}

// --- Easing ---

RefPtr<EaseSineIn> EaseSineIn::create(RefPtr<FiniteTimeAction> inner) {
    return RefPtr<EaseSineIn>(new EaseSineIn(std::move(inner)));
}
// The base is initialised first, so the duration is read before inner is moved away.
EaseSineIn::EaseSineIn(RefPtr<FiniteTimeAction> inner)
    : ActionInterval(inner ? inner->getDuration() : 0), inner_(std::move(inner)) {}
void EaseSineIn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The inner action gets its target but is driven through update() alone; the time is kept by
    // this wrapper.
    if (inner_) inner_->startWithTarget(target);
}
void EaseSineIn::stop() {
    if (inner_ && inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}
void EaseSineIn::update(float t) {
    // Slow at first: t = 0.5 gives 1 - cos(45 degrees), about 0.29. The end is set to exactly 1
    // because the cosine of a rounded half pi is not exactly 0.
    if (inner_) inner_->update(t >= 1 ? 1 : 1 - std::cos(t * kHalfPi));
}

RefPtr<EaseSineOut> EaseSineOut::create(RefPtr<FiniteTimeAction> inner) {
    return RefPtr<EaseSineOut>(new EaseSineOut(std::move(inner)));
}
void EaseSineOut::update(float t) {
    // The mirror case, fast at first: t = 0.5 gives about 0.71.
    if (inner_) inner_->update(t >= 1 ? 1 : std::sin(t * kHalfPi));
}

}  // namespace engine
