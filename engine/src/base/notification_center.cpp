#include "engine/base/notification_center.h"

#include <algorithm>

namespace engine {

NotificationCenter::~NotificationCenter() {
    for (auto& o : observers_) o.removed = true;
    dirty_ = !observers_.empty();
    compact();
}

void NotificationCenter::addObserver(const void* owner, const std::string& name, Handler fn) {
    if (!fn) return;  // nothing to call: never store an empty handler
    observers_.push_back({owner, name, std::move(fn)});
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
    for (auto& o : observers_)
        if (!o.removed && o.owner == owner && o.name == name) o.removed = dirty_ = true;
    compact();
}

void NotificationCenter::removeAllObservers(const void* owner) {
    for (auto& o : observers_)
        if (!o.removed && o.owner == owner) o.removed = dirty_ = true;
    compact();
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    ++posting_;
    size_t n = observers_.size();  // observers added while posting hear the next one
    for (size_t i = 0; i < n; ++i) {
        if (observers_[i].removed || observers_[i].name != name) continue;
        // A copy: an observer added by this handler may move the list.
        Handler fn = observers_[i].fn;
        fn(object);
    }
    --posting_;
    compact();
}

void NotificationCenter::compact() {
    // While posting, the loop above compacts when it is done; inside compact(), a destructor's
    // removal only marks, and the loop below sweeps again.
    if (posting_ > 0 || compacting_ || !dirty_) return;
    compacting_ = true;
    while (dirty_) {
        dirty_ = false;
        // Handlers are moved out before the list shrinks and destroyed after: one may hold the
        // last reference to a node whose destructor removes its own observers.
        std::vector<Handler> dead;
        auto out = observers_.begin();
        for (auto it = observers_.begin(); it != observers_.end(); ++it) {
            if (it->removed) {
                dead.push_back(std::move(it->fn));
                it->fn = nullptr;
                continue;
            }
            if (out != it) *out = std::move(*it);
            ++out;
        }
        observers_.erase(out, observers_.end());
        dead.clear();
    }
    compacting_ = false;
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    return static_cast<size_t>(
        std::count_if(observers_.begin(), observers_.end(),
                      [&](const Observer& o) { return !o.removed && o.name == name; }));
}

}  // namespace engine
