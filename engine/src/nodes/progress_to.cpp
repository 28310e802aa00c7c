/*
 * Moves a timer's percentage in a straight line from a start value to a target value.
 * startWithTarget must run before update, since it records the timer and the start value.
 */
#include "engine/nodes/progress_to.h"

#include <cassert>

#include "engine/nodes/progress_timer.h"

namespace engine {

RefPtr<ProgressTo> ProgressTo::create(float duration, float percentage) {
    return RefPtr<ProgressTo>(new ProgressTo(duration, percentage));
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Where assert is compiled out, another kind of node leaves bar_ null and update does nothing.
    bar_ = dynamic_cast<ProgressTimer*>(target);
    assert(bar_ && "ProgressTo runs on a ProgressTimer");
    from_ = bar_ ? bar_->getPercentage() : 0;
}

void ProgressTo::update(float t) {
    // From 20 to 80, t = 0.5 sets 50. setPercentage clamps any overshoot.
    if (bar_ && target_) bar_->setPercentage(from_ + (to_ - from_) * t);
}

RefPtr<ProgressFromTo> ProgressFromTo::create(float duration, float fromPercentage,
                                              float toPercentage) {
    return RefPtr<ProgressFromTo>(new ProgressFromTo(duration, fromPercentage, toPercentage));
}

void ProgressFromTo::startWithTarget(Node* target) {
    ProgressTo::startWithTarget(target);
    // Must follow the base call, which sets from_ to the timer's current percentage.
    from_ = start_;
}

}  // namespace engine
