/*
 * Advances timed and instant actions and returns the time they did not use, so that a caller can
 * pass it on.
 */
#include "engine/scene/action.h"

#include <algorithm>

namespace engine {

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

float ActionInterval::advance(float dt) {
    if (done_) return dt;
    elapsed_ += dt;
    if (elapsed_ >= duration_) {
        // Duration 1, elapsed 0.9 and dt 0.3 leave about 0.2.
        float left = elapsed_ - duration_;
        elapsed_ = duration_;
        done_ = true;
        update(1.0f);
        return left;
    }
    update(duration_ > 0 ? elapsed_ / duration_ : 1.0f);
    return 0;
}

float ActionInstant::advance(float dt) {
    if (done_) return dt;
    done_ = true;
    update(1.0f);
    return dt;
}

}  // namespace engine
