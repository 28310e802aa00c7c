#include "engine/scene/scheduler.h"

#include <algorithm>
#include <cassert>

namespace engine {

namespace {
template <class Entry>
bool mark(Entry& e) {
    if (e.removed) return false;
    e.removed = true;
    return true;
}
}  // namespace

Scheduler::~Scheduler() {
    clear();
}

void Scheduler::scheduleUpdate(const void* target, int priority, Callback fn) {
    unscheduleUpdate(target);
    if (!fn) return;  // nothing to call: never store an empty callback
    UpdateEntry e{target, priority, ++seq_, std::move(fn)};
    if (updating_) {
        pendingUpdates_.push_back(std::move(e));
        return;
    }
    insertUpdate(std::move(e));
}

void Scheduler::insertUpdate(UpdateEntry e) {
    // updates_ is kept in order of priority, and by arrival within a priority: a newcomer goes
    // behind every entry of its priority.
    auto at = std::upper_bound(
        updates_.begin(), updates_.end(), e.priority,
        [](int priority, const UpdateEntry& entry) { return priority < entry.priority; });
    updates_.insert(at, std::move(e));
}

void Scheduler::unscheduleUpdate(const void* target) {
    for (auto& e : updates_)
        if (e.target == target) dirty_ |= mark(e);
    for (auto& e : pendingUpdates_)
        if (e.target == target) dirty_ |= mark(e);
    compact();
}

void Scheduler::schedule(const void* target, const std::string& key, Callback fn, float interval,
                         unsigned repeat, float delay) {
    Timer t{target, key, std::move(fn), interval < 0 ? 0 : interval, repeat, delay < 0 ? 0 : delay};
    t.delayDone = t.delay <= 0;
    add(std::move(t));
}

void Scheduler::scheduleOnce(const void* target, const std::string& key, Callback fn, float delay) {
    // A one-shot is a timer that fires once after `delay`; even a zero delay waits for a step.
    Timer t{target, key, std::move(fn), 0, 0, delay < 0 ? 0 : delay};
    t.delayDone = false;
    add(std::move(t));
}

void Scheduler::add(Timer t) {
    unschedule(t.target, t.key);
    if (!t.fn) return;  // nothing to call: never store an empty callback
    t.seq = ++seq_;
    if (updating_) {
        pendingTimers_.push_back(std::move(t));
    } else {
        timers_.push_back(std::move(t));
    }
}

void Scheduler::unschedule(const void* target, const std::string& key) {
    for (auto& t : timers_)
        if (t.target == target && t.key == key) dirty_ |= mark(t);
    for (auto& t : pendingTimers_)
        if (t.target == target && t.key == key) dirty_ |= mark(t);
    compact();
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    for (auto& t : timers_)
        if (t.target == target) dirty_ |= mark(t);
    for (auto& t : pendingTimers_)
        if (t.target == target) dirty_ |= mark(t);
    for (auto& e : updates_)
        if (e.target == target) dirty_ |= mark(e);
    for (auto& e : pendingUpdates_)
        if (e.target == target) dirty_ |= mark(e);
    forgetPaused(target);
    compact();
}

bool Scheduler::isScheduled(const void* target, const std::string& key) const {
    for (auto& t : timers_)
        if (!t.removed && t.target == target && t.key == key) return true;
    for (auto& t : pendingTimers_)
        if (!t.removed && t.target == target && t.key == key) return true;
    return false;
}

void Scheduler::pauseTarget(const void* target) {
    // Every node starts paused until it enters the tree: the set's entries are kept for reuse.
    if (spareEntries_.empty()) {
        paused_.insert(target);
        return;
    }
    auto entry = std::move(spareEntries_.back());
    spareEntries_.pop_back();
    entry.value() = target;
    auto result = paused_.insert(std::move(entry));
    if (!result.inserted) spareEntries_.push_back(std::move(result.node));
}
void Scheduler::resumeTarget(const void* target) {
    forgetPaused(target);
}
void Scheduler::forgetPaused(const void* target) {
    if (paused_.empty()) return;
    auto entry = paused_.extract(target);
    if (!entry.empty() && spareEntries_.size() < kSpareEntries)
        spareEntries_.push_back(std::move(entry));
}
bool Scheduler::isTargetPaused(const void* target) const {
    return !paused_.empty() && paused_.count(target) != 0;
}

void Scheduler::update(float dt) {
    dt *= timeScale_;
    updating_ = true;
    // Index loops, and every callback is called where it is stored: while updating, removal only
    // marks an entry, new entries wait in the pending lists and nothing is destroyed, so these
    // vectors neither move nor shrink under a running callback.
    for (size_t i = 0; i < updates_.size(); ++i) {
        const UpdateEntry& e = updates_[i];
        if (e.removed || isTargetPaused(e.target)) continue;
        e.fn(dt);
    }
    for (size_t i = 0; i < timers_.size(); ++i) {
        Timer& t = timers_[i];
        if (t.removed || isTargetPaused(t.target)) continue;
        t.elapsed += dt;
        if (!t.delayDone) {
            if (t.elapsed < t.delay) continue;
            t.elapsed -= t.delay;
            t.delayDone = true;
            float fired = t.delay > 0 ? t.delay : dt;
            ++t.fired;
            if (t.repeat != kRepeatForever && t.fired > t.repeat) dirty_ |= mark(t);
            t.fn(fired);
            continue;
        }
        // Catch up when a frame spans several intervals, but never spin on a zero interval.
        int guard = 0;
        while (!t.removed && !isTargetPaused(t.target) && t.elapsed >= t.interval &&
               guard++ < 1000) {
            float step = t.interval > 0 ? t.interval : t.elapsed;
            t.elapsed -= step;
            ++t.fired;
            if (t.repeat != kRepeatForever && t.fired > t.repeat) dirty_ |= mark(t);
            t.fn(step);
            if (t.interval <= 0) break;
        }
    }
    updating_ = false;
    compact();
    if (!pendingUpdates_.empty() || !pendingTimers_.empty()) merge();
}

void Scheduler::merge() {
    // Moving leaves the pending slots empty, so clearing them destroys no callback.
    if (!pendingUpdates_.empty()) {
        for (auto& e : pendingUpdates_) insertUpdate(std::move(e));
        pendingUpdates_.clear();
    }
    if (!pendingTimers_.empty()) {
        for (auto& t : pendingTimers_) timers_.push_back(std::move(t));
        pendingTimers_.clear();
    }
}

template <class Entry>
void Scheduler::sweep(std::vector<Entry>& list) {
    auto out = list.begin();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->removed) {
            dead_.push_back(std::move(it->fn));
            it->fn = nullptr;
            continue;
        }
        if (out != it) *out = std::move(*it);  // *out holds no callback any more
        ++out;
    }
    list.erase(out, list.end());
}

void Scheduler::compact() {
    // While updating, the update loop calls compact() when it is done; inside compact(), a
    // destructor's unschedule only marks, and the loop below sweeps again.
    if (updating_ || compacting_ || !dirty_) return;
    compacting_ = true;
    while (dirty_) {
        dirty_ = false;
        sweep(updates_);
        sweep(timers_);
        sweep(pendingUpdates_);
        sweep(pendingTimers_);
        // The lists are whole: now a dying callback may release nodes that unschedule theirs.
        dead_.clear();
    }
    compacting_ = false;
}

void Scheduler::clear() {
    // Marked like any removal, so clearing from a callback or a destructor is safe too.
    for (auto& e : updates_) dirty_ |= mark(e);
    for (auto& t : timers_) dirty_ |= mark(t);
    for (auto& e : pendingUpdates_) dirty_ |= mark(e);
    for (auto& t : pendingTimers_) dirty_ |= mark(t);
    paused_.clear();
    compact();
}

}  // namespace engine
