/*
 * Routes touches and key events to registered delegates. A touch goes to targeted handlers first,
 * in priority order; those that accept its begin claim it and hear its later phases, and a
 * swallowing one keeps it from the standard handlers, which get the remaining touches as one
 * batch. Handlers added or removed by a callback are queued or marked, and the list is tidied when
 * the outermost dispatch ends. The keypad half keeps a plain list, blanks removed slots and
 * compacts them after a dispatch.
 */
#include "engine/scene/touch.h"

#include <algorithm>

namespace engine {

void TouchDispatcher::add(Handler h) {
    // Registering again replaces the old entry and drops the delegate's claims, so it hears no
    // more of the touches it held.
    removeDelegate(h.key());
    h.seq = ++seq_;
    if (dispatching_ > 0) {
        pending_.push_back(h);
        changedWhileDispatching_ = true;
    } else {
        handlers_.push_back(h);
        sortHandlers();
    }
}

void TouchDispatcher::addTargetedDelegate(TargetedTouchDelegate* d, int priority, bool swallows) {
    if (!d) return;
    Handler h;
    h.targeted = d;
    h.priority = priority;
    h.swallows = swallows;
    add(h);
}

void TouchDispatcher::addStandardDelegate(StandardTouchDelegate* d, int priority) {
    if (!d) return;
    Handler h;
    h.standard = d;
    h.priority = priority;
    add(h);
}

void TouchDispatcher::removeDelegate(const void* d) {
    if (!d) return;
    // Marking instead of erasing keeps the indexes of a running dispatch valid; no dispatch loop
    // walks pending_, so its entries can go at once.
    for (auto& h : handlers_)
        if (h.key() == d) h.removed = true;
    std::erase_if(pending_, [d](const Handler& h) { return h.key() == d; });
    for (auto& [id, list] : claims_) std::erase(list, d);
    if (dispatching_ == 0) {
        std::erase_if(handlers_, [](const Handler& h) { return h.removed; });
    } else {
        changedWhileDispatching_ = true;
    }
}

void TouchDispatcher::setPriority(const void* d, int priority) {
    for (auto& h : handlers_)
        if (h.key() == d && !h.removed) h.priority = priority;
    for (auto& h : pending_)
        if (h.key() == d) h.priority = priority;
    // During a dispatch the new number is stored at once, but the order changes only when the
    // dispatch ends.
    if (dispatching_ == 0) {
        sortHandlers();
    } else {
        changedWhileDispatching_ = true;
    }
}

bool TouchDispatcher::hasDelegate(const void* d) const {
    for (auto& h : handlers_)
        if (h.key() == d && !h.removed) return true;
    for (auto& h : pending_)
        if (h.key() == d) return true;
    return false;
}

void TouchDispatcher::removeAllDelegates() {
    for (auto& h : handlers_) h.removed = true;
    pending_.clear();
    claims_.clear();
    if (dispatching_ == 0) {
        handlers_.clear();
    } else {
        changedWhileDispatching_ = true;
    }
}

void TouchDispatcher::sortHandlers() {
    // Lower priority first; at equal priority the later registration first.
    std::stable_sort(handlers_.begin(), handlers_.end(), [](const Handler& a, const Handler& b) {
        // With A at 0, B at 0 and C at -1, registered in that order, the calls go C, B, A.
        if (a.priority != b.priority) return a.priority < b.priority;
        return a.seq > b.seq;
    });
}

void TouchDispatcher::flushPending() {
    // Outside a dispatch the list is kept tidy and sorted as it changes.
    if (!changedWhileDispatching_) return;
    changedWhileDispatching_ = false;
    std::erase_if(handlers_, [](const Handler& h) { return h.removed; });
    if (!pending_.empty()) {
        for (auto& h : pending_) handlers_.push_back(h);
        pending_.clear();
    }
    // Needed even when nothing was pending, since setPriority() may have changed a number during
    // the dispatch.
    sortHandlers();
}

void TouchDispatcher::touchesBegan(const std::vector<std::pair<int, Vec2>>& t) {
    dispatch(Phase::Began, t);
}
void TouchDispatcher::touchesMoved(const std::vector<std::pair<int, Vec2>>& t) {
    dispatch(Phase::Moved, t);
}
void TouchDispatcher::touchesEnded(const std::vector<std::pair<int, Vec2>>& t) {
    dispatch(Phase::Ended, t);
}
void TouchDispatcher::touchesCancelled(const std::vector<std::pair<int, Vec2>>& t) {
    dispatch(Phase::Cancelled, t);
}

void TouchDispatcher::dispatch(Phase phase, const std::vector<std::pair<int, Vec2>>& input) {
    if (!enabled_) return;
    // A depth, not a flag: a dispatch started inside a callback must not flush the list that the
    // outer loop is still indexing.
    ++dispatching_;
    std::vector<Touch*> forStandard;
    for (auto& [id, pos] : input) {
        if (phase == Phase::Began) {
            // An id can begin again without its end having been seen, for instance while touches
            // were disabled. The old entry must go first, as emplace would leave it in place.
            touches_.erase(id);
            claims_.erase(id);
            touches_.emplace(id, Touch(id, pos));
        } else {
            auto it = touches_.find(id);
            if (it == touches_.end()) continue;  // never began
            it->second.moveTo(pos);
        }
        Touch* touch = &touches_.at(id);
        bool swallowed = false;
        // Snapshot by index: handlers added now are pending, removed ones are only marked.
        size_t n = handlers_.size();
        if (phase == Phase::Began) {
            // Stops at the first swallowing handler that accepts: if A (not swallowing), B
            // (swallowing) and C would all accept, A and B claim the touch and C is never asked.
            for (size_t i = 0; i < n && !swallowed; ++i) {
                Handler& h = handlers_[i];
                if (h.removed || !h.targeted) continue;
                TargetedTouchDelegate* d = h.targeted;
                bool swallows = h.swallows;
                // A handler that left during its own touchBegan (it may even be gone) keeps no
                // claim; handlers_ does not move while dispatching, so the entry is still here.
                if (d->touchBegan(touch)) {
                    if (!handlers_[i].removed) claims_[id].push_back(d);
                    // A handler that removes itself in touchBegan and returns true gets no claim,
                    // but still swallows this begin.
                    if (swallows) swallowed = true;
                }
            }
        } else {
            // A copy, since callbacks may change claims_: it fixes who may hear this phase, and
            // the live list then rules out those removed since.
            std::vector<const void*> claimed = claims_[id];
            for (size_t i = 0; i < n; ++i) {
                Handler& h = handlers_[i];
                if (h.removed || !h.targeted) continue;
                if (std::find(claimed.begin(), claimed.end(), h.key()) == claimed.end()) continue;
                // A handler removed by an earlier one in this loop no longer hears the touch.
                auto& live = claims_[id];
                if (std::find(live.begin(), live.end(), h.key()) == live.end()) continue;
                TargetedTouchDelegate* d = h.targeted;
                // Swallowing does not end this loop: the other claimants still hear the touch, and
                // only the standard handlers are shut out.
                if (h.swallows) swallowed = true;
                if (phase == Phase::Moved) d->touchMoved(touch);
                if (phase == Phase::Ended) d->touchEnded(touch);
                if (phase == Phase::Cancelled) d->touchCancelled(touch);
            }
        }
        if (!swallowed) forStandard.push_back(touch);
    }
    if (!forStandard.empty()) {
        size_t n = handlers_.size();
        // Each standard handler gets one call for the whole batch: of three touches with one
        // swallowed, it sees the other two together.
        for (size_t i = 0; i < n; ++i) {
            Handler& h = handlers_[i];
            if (h.removed || !h.standard) continue;
            StandardTouchDelegate* d = h.standard;
            switch (phase) {
                case Phase::Began:
                    d->touchesBegan(forStandard);
                    break;
                case Phase::Moved:
                    d->touchesMoved(forStandard);
                    break;
                case Phase::Ended:
                    d->touchesEnded(forStandard);
                    break;
                case Phase::Cancelled:
                    d->touchesCancelled(forStandard);
                    break;
            }
        }
    }
    // forStandard points into touches_, so the entries may only be erased after the standard
    // handlers have run.
    if (phase == Phase::Ended || phase == Phase::Cancelled) {
        for (auto& [id, pos] : input) {
            claims_.erase(id);
            touches_.erase(id);
        }
    }
    if (--dispatching_ == 0) flushPending();
}

void KeypadDispatcher::addDelegate(KeypadDelegate* d) {
    // Adding a delegate already in the list changes nothing; it keeps its place in the order.
    if (d && std::find(delegates_.begin(), delegates_.end(), d) == delegates_.end())
        delegates_.push_back(d);
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* d) {
    auto it = std::find(delegates_.begin(), delegates_.end(), d);
    if (it != delegates_.end()) *it = nullptr;  // may be inside dispatch; compacted after
}

void KeypadDispatcher::dispatchBack() {
    // The size is read again each round, so a delegate added by a callback is called in this same
    // pass, unlike in dispatchKey().
    for (size_t i = 0; i < delegates_.size(); ++i)
        if (delegates_[i]) delegates_[i]->keyBackClicked();
    std::erase(delegates_, nullptr);
}

bool KeypadDispatcher::dispatchKey(const KeyEvent& key) {
    // Walks from the newest delegate to the oldest and stops at the first one that returns true.
    bool taken = false;
    // Handlers added meanwhile (a dialog the key opened) wait for the next key.
    for (size_t i = delegates_.size(); i-- > 0 && !taken;)
        if (delegates_[i]) taken = delegates_[i]->keyPressed(key);
    std::erase(delegates_, nullptr);
    return taken;
}

bool KeypadDispatcher::dispatchWheel(float dx, float dy) {
    bool taken = false;
    for (size_t i = delegates_.size(); i-- > 0 && !taken;)
        if (delegates_[i]) taken = delegates_[i]->wheelScrolled(dx, dy);
    std::erase(delegates_, nullptr);
    return taken;
}

void KeypadDispatcher::dispatchMenu() {
    for (size_t i = 0; i < delegates_.size(); ++i)
        if (delegates_[i]) delegates_[i]->keyMenuClicked();
    std::erase(delegates_, nullptr);
}

}  // namespace engine
