/*
 * Runs per-frame callbacks and keyed timers for targets known only by their address. update walks
 * the frame callbacks in priority order, then the timers. While it walks, updating_ is set: new
 * entries go to the pending lists and removals only mark, so nothing moves under the loops. At the
 * end the pending entries are merged in and the marked ones erased. Targets are never
 * dereferenced, so an owner has to unschedule itself before it dies if its callbacks use it.
 */
#include "engine/scheduler.h"

#include <algorithm>
#include <cassert>

namespace engine {

// A target has one update callback at most; scheduling again replaces it. Lower priorities run
// first, and the stable sort keeps equal ones in the order they were added. Called from a
// callback, the new entry first runs in the next update.
void Scheduler::scheduleUpdate(const void* target, int priority, Callback fn) {
    unscheduleUpdate(target);
    UpdateEntry e{target, priority, ++seq_, std::move(fn)};
    if (updating_) {
        pendingUpdates_.push_back(std::move(e));
        return;
    }
    updates_.push_back(std::move(e));
    std::stable_sort(updates_.begin(), updates_.end(),
                     [](const UpdateEntry& a, const UpdateEntry& b) { return a.priority < b.priority; });
}

void Scheduler::unscheduleUpdate(const void* target) {
    for (auto& e : updates_)
        if (e.target == target) e.removed = true;
    for (auto& e : pendingUpdates_)
        if (e.target == target) e.removed = true;
    if (!updating_) compact();
}

// Replaces a timer with the same target and key. repeat counts the calls after the first: interval
// 1, repeat 2 and delay 0.5 fire at 0.5, 1.5 and 2.5 seconds. A negative interval or delay counts
// as 0, and a zero interval fires once per update.
void Scheduler::schedule(const void* target, const std::string& key, Callback fn, float interval, unsigned repeat,
                         float delay) {
    unschedule(target, key);
    Timer t{target, key, std::move(fn), interval < 0 ? 0 : interval, repeat, delay < 0 ? 0 : delay};
    t.seq = ++seq_;
    t.delayDone = t.delay <= 0;
    if (updating_) {
        pendingTimers_.push_back(std::move(t));
    } else {
        timers_.push_back(std::move(t));
    }
}

void Scheduler::scheduleOnce(const void* target, const std::string& key, Callback fn, float delay) {
    // A one-shot is a timer that fires once after `delay`.
    schedule(target, key, std::move(fn), 0, 0, delay);
    // schedule has just appended to the list chosen by this same flag, so back() is the new timer.
    // Clearing delayDone sends even a zero delay through the delay branch in update.
    auto& list = updating_ ? pendingTimers_ : timers_;
    list.back().delayDone = false;
    list.back().delay = delay < 0 ? 0 : delay;
}

void Scheduler::unschedule(const void* target, const std::string& key) {
    for (auto& t : timers_)
        if (t.target == target && t.key == key) t.removed = true;
    for (auto& t : pendingTimers_)
        if (t.target == target && t.key == key) t.removed = true;
    if (!updating_) compact();
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    for (auto& t : timers_)
        if (t.target == target) t.removed = true;
    for (auto& t : pendingTimers_)
        if (t.target == target) t.removed = true;
    for (auto& e : updates_)
        if (e.target == target) e.removed = true;
    for (auto& e : pendingUpdates_)
        if (e.target == target) e.removed = true;
    // Forgets the pause too, or a later object at the same address would start out paused. The
    // narrower unschedule calls leave it in place.
    paused_.erase(target);
    if (!updating_) compact();
}

bool Scheduler::isScheduled(const void* target, const std::string& key) const {
    for (auto& t : timers_)
        if (!t.removed && t.target == target && t.key == key) return true;
    for (auto& t : pendingTimers_)
        if (!t.removed && t.target == target && t.key == key) return true;
    return false;
}

// Pauses do not nest: one resume undoes any number of them. Pausing covers the target's frame
// callback and all its timers, including those scheduled later.
void Scheduler::pauseTarget(const void* target) { paused_.insert(target); }
void Scheduler::resumeTarget(const void* target) { paused_.erase(target); }
bool Scheduler::isTargetPaused(const void* target) const { return !paused_.empty() && paused_.count(target) != 0; }

void Scheduler::update(float dt) {
    dt *= timeScale_;
    updating_ = true;
    // Index loops: callbacks may append to the pending lists but never to these vectors.
    // No copy of the callback per call: while updating, removal only marks an entry and new ones
    // wait in the pending list, so the entry and its callback stay where they are while it runs.
    for (size_t i = 0; i < updates_.size(); ++i) {
        const UpdateEntry& e = updates_[i];
        if (e.removed || isTargetPaused(e.target)) continue;
        e.fn(dt);
    }
    for (size_t i = 0; i < timers_.size(); ++i) {
        Timer* t = &timers_[i];
        // Skipped before elapsed grows, so paused time does not count and a resumed timer goes on
        // from where it was.
        if (t->removed || isTargetPaused(t->target)) continue;
        t->elapsed += dt;
        if (!t->delayDone) {
            if (t->elapsed < t->delay) continue;
            // The time past the delay is kept and counts towards the first interval.
            t->elapsed -= t->delay;
            t->delayDone = true;
            // The callback receives the delay as its time step, or this frame's dt when there was
            // no delay.
            float fired = t->delay > 0 ? t->delay : dt;
            Callback fn = t->fn;
            ++t->fired;
            bool last = t->repeat != kRepeatForever && t->fired > t->repeat;
            // Marked before the call, so the timer no longer counts as scheduled inside its own
            // last callback.
            if (last) t->removed = true;
            fn(fired);
            continue;
        }
        // Catch up when a frame spans several intervals, but never spin on a zero interval.
        int guard = 0;
        // Removal and pause are tested again before each call, because the callback may have done
        // either. With interval 0.25 and 0.6 elapsed it fires twice and carries 0.1 over. At most
        // 1000 calls are made per update; time left after that stays in elapsed.
        while (!timers_[i].removed && !isTargetPaused(timers_[i].target) &&
               timers_[i].elapsed >= timers_[i].interval && guard++ < 1000) {
            t = &timers_[i];
            // A zero interval takes all the elapsed time as one step, and the break below ends the
            // loop after that single call.
            float step = t->interval > 0 ? t->interval : t->elapsed;
            t->elapsed -= step;
            Callback fn = t->fn;
            ++t->fired;
            if (t->repeat != kRepeatForever && t->fired > t->repeat) t->removed = true;
            fn(step);
            if (timers_[i].interval <= 0) break;
        }
    }
    updating_ = false;
    // updates_ is kept sorted, so only newcomers call for a sort (a stable sort allocates).
    if (!pendingUpdates_.empty()) {
        // Entries added and removed again within the same update are dropped here without having
        // run.
        for (auto& e : pendingUpdates_)
            if (!e.removed) updates_.push_back(std::move(e));
        pendingUpdates_.clear();
        std::stable_sort(updates_.begin(), updates_.end(),
                         [](const UpdateEntry& a, const UpdateEntry& b) { return a.priority < b.priority; });
    }
    // Joining after the walk means a new timer starts counting with the next update, not with the
    // frame that created it.
    for (auto& t : pendingTimers_)
        if (!t.removed) timers_.push_back(std::move(t));
    pendingTimers_.clear();
    compact();
}

// Must not run while update is walking: erasing shifts the entries and would break its indices and
// references.
void Scheduler::compact() {
    std::erase_if(updates_, [](const UpdateEntry& e) { return e.removed; });
    std::erase_if(timers_, [](const Timer& t) { return t.removed; });
    std::erase_if(pendingUpdates_, [](const UpdateEntry& e) { return e.removed; });
    std::erase_if(pendingTimers_, [](const Timer& t) { return t.removed; });
}

void Scheduler::clear() {
    assert(!updating_ && "Scheduler::clear from a scheduled call: update is still walking the entries");
    // Move out first: destroying a callback may destroy a node that unschedules itself here.
    auto u = std::move(updates_);
    auto t = std::move(timers_);
    auto pu = std::move(pendingUpdates_);
    auto pt = std::move(pendingTimers_);
    // The members are empty before the locals release their callbacks at the end of the function,
    // so an unschedule from a destructor finds nothing to touch.
    updates_.clear();
    timers_.clear();
    pendingUpdates_.clear();
    pendingTimers_.clear();
    paused_.clear();
}

}  // namespace engine
