#pragma once
// Actions that move a ProgressTimer's percentage over time.

#include "engine/scene/action.h"

namespace engine {

class ProgressTimer;

// From the percentage the bar shows when the action starts to `percentage`.
class ProgressTo : public ActionInterval {
public:
    static RefPtr<ProgressTo> create(float duration, float percentage);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ProgressTo(float duration, float to) : ActionInterval(duration), to_(to) {}
    ProgressTimer* bar_ = nullptr;
    float from_ = 0, to_;
};

// From one given percentage to another.
class ProgressFromTo : public ProgressTo {
public:
    static RefPtr<ProgressFromTo> create(float duration, float fromPercentage, float toPercentage);
    void startWithTarget(Node* target) override;

protected:
    ProgressFromTo(float duration, float from, float to) : ProgressTo(duration, to), start_(from) {}
    float start_;
};

}  // namespace engine
