#pragma once
// Per-frame updates, interval timers and one-shot delays, each owned by a target (a node).
// Safe to schedule and unschedule from inside a scheduled call.

#include <climits>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace engine {

class Scheduler {
public:
    static constexpr unsigned kRepeatForever = UINT_MAX;
    using Callback = std::function<void(float)>;

    // Every frame, in ascending priority (ties: order of scheduling).
    void scheduleUpdate(const void* target, int priority, Callback fn);
    void unscheduleUpdate(const void* target);

    // Fires after `delay`, then every `interval` seconds (0 = every frame), `repeat` more times
    // after the first (kRepeatForever to never stop). Rescheduling a key replaces its timer.
    void schedule(const void* target, const std::string& key, Callback fn, float interval,
                  unsigned repeat = kRepeatForever, float delay = 0);
    void scheduleOnce(const void* target, const std::string& key, Callback fn, float delay);
    void unschedule(const void* target, const std::string& key);
    void unscheduleAllForTarget(const void* target);
    bool isScheduled(const void* target, const std::string& key) const;

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Runs everything due in a frame of dt seconds.
    void update(float dt);
    // Drops every entry (tests, shutdown).
    void clear();

    // Time scale applied to dt (1 = real time).
    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }

private:
    struct UpdateEntry {
        const void* target;
        int priority;
        unsigned long seq;
        Callback fn;
        bool removed = false;
    };
    struct Timer {
        const void* target;
        std::string key;
        Callback fn;
        float interval;
        unsigned repeat;
        float delay;
        float elapsed = 0;
        unsigned fired = 0;
        bool delayDone = false;
        bool removed = false;
        unsigned long seq = 0;
    };

    void compact();

    std::vector<UpdateEntry> updates_;
    std::vector<Timer> timers_;
    std::vector<UpdateEntry> pendingUpdates_;
    std::vector<Timer> pendingTimers_;
    std::unordered_set<const void*> paused_;
    bool updating_ = false;
    unsigned long seq_ = 0;
    float timeScale_ = 1;
};

}  // namespace engine
