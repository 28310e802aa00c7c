/*
 * Calls the handlers registered under a name, in the order they were added. Handlers may add or
 * remove observers, or post again, while a post is running. Removal therefore only marks entries
 * while posting_ is above zero, and the outermost post erases them at its end.
 */
#include "engine/notification_center.h"

#include <algorithm>

namespace engine {

// Duplicates are kept: the same owner and name added twice is called twice, and one removeObserver
// drops both.
void NotificationCenter::addObserver(const void* owner, const std::string& name, Handler fn) {
    observers_.push_back({owner, name, std::move(fn)});
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
    for (auto& o : observers_)
        if (o.owner == owner && o.name == name) o.removed = true;
    if (posting_ == 0) std::erase_if(observers_, [](const Observer& o) { return o.removed; });
}

void NotificationCenter::removeAllObservers(const void* owner) {
    for (auto& o : observers_)
        if (o.owner == owner) o.removed = true;
    if (posting_ == 0) std::erase_if(observers_, [](const Observer& o) { return o.removed; });
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    ++posting_;
    size_t n = observers_.size();  // observers added while posting hear the next one
    for (size_t i = 0; i < n; ++i) {
        // Checked at each step, so an observer removed by an earlier handler is not called in this
        // post.
        if (observers_[i].removed || observers_[i].name != name) continue;
        // The copy keeps the handler alive if the call adds an observer and the list reallocates.
        Handler fn = observers_[i].fn;
        fn(object);
    }
    // A nested post brings the count down to 1, not 0, so the outer loop's indices stay valid.
    if (--posting_ == 0) std::erase_if(observers_, [](const Observer& o) { return o.removed; });
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    return static_cast<size_t>(std::count_if(observers_.begin(), observers_.end(),
                                             [&](const Observer& o) { return !o.removed && o.name == name; }));
}

}  // namespace engine
