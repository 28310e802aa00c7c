#pragma once
// Per-frame updates, interval timers and one-shot delays, each owned by a target (a node).
// Safe to schedule and unschedule from inside a scheduled call, and from the destructor of
// anything a callback holds: a removed entry is only marked, and its callback is destroyed once
// the lists are consistent again (a callback may hold the last reference to a node whose
// destructor unschedules its own timers).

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

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    // Every frame, in ascending priority (ties: order of scheduling). An empty callback only
    // unschedules.
    void scheduleUpdate(const void* target, int priority, Callback fn);
    void unscheduleUpdate(const void* target);

    // Fires after `delay`, then every `interval` seconds (0 = every frame), `repeat` more times
    // after the first (kRepeatForever to never stop). Rescheduling a key replaces its timer; an
    // empty callback only unschedules.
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
    // Drops every entry (tests, shutdown); from inside a scheduled call it only marks them.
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
    void insertUpdate(UpdateEntry e);
    void forgetPaused(const void* target);

    void add(Timer t);
    void merge();
    // Drops marked entries. Their callbacks are moved out first and destroyed afterwards, so
    // whatever their destruction calls back into finds the lists whole.
    void compact();
    template <class Entry>
    void sweep(std::vector<Entry>& list);

    std::vector<UpdateEntry> updates_;
    std::vector<Timer> timers_;
    std::vector<UpdateEntry> pendingUpdates_;
    std::vector<Timer> pendingTimers_;
    std::unordered_set<const void*> paused_;
    static constexpr size_t kSpareEntries = 256;
    std::vector<std::unordered_set<const void*>::node_type> spareEntries_;
    // Callbacks of dropped entries, destroyed by compact() after the lists are consistent.
    std::vector<Callback> dead_;
    bool updating_ = false;
    bool compacting_ = false;
    // Some entry was marked removed since the last compact().
    bool dirty_ = false;
    unsigned long seq_ = 0;
    float timeScale_ = 1;
};

}  // namespace engine
