/*
 * Meters requests per key without a timer: a bucket gains its tokens from the time passed when it
 * is next looked at. take() holds the mutex throughout, and the two helpers rely on that.
 */
#include "rate_limiter.h"

#include <algorithm>
#include <cmath>

namespace service {

RateLimiter::RateLimiter(int burst, int perMinute, size_t maxKeys)
    : burst_(std::max(1, burst)), perSecond_(std::max(0, perMinute) / 60.0), maxKeys_(maxKeys) {}

void RateLimiter::refill(Bucket& bucket, Clock::time_point now) const {
    double seconds = std::chrono::duration<double>(now - bucket.updated).count();
    if (seconds > 0) bucket.tokens = std::min(burst_, bucket.tokens + seconds * perSecond_);
    // Threads may get the lock in another order than they read the clock. Moving `updated` back
    // would credit the same time twice.
    bucket.updated = std::max(bucket.updated, now);
}

void RateLimiter::forgetFullBuckets(Clock::time_point now) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        refill(it->second, now);
        // A full bucket equals a new one, so dropping it loses nothing.
        it = it->second.tokens >= burst_ ? buckets_.erase(it) : std::next(it);
    }
}

bool RateLimiter::take(const std::string& key, Clock::time_point now, int& retryAfter) {
    if (!enabled()) return true;
    std::lock_guard lock(mutex_);
    auto it = buckets_.find(key);
    if (it == buckets_.end()) {
        if (buckets_.size() >= maxKeys_) forgetFullBuckets(now);
        // Still full: every remembered key is spending. Refusing a newcomer keeps memory bounded
        // and lasts only until some bucket has filled up again.
        if (buckets_.size() >= maxKeys_) {
            retryAfter = static_cast<int>(std::ceil(burst_ / perSecond_));
            return false;
        }
        it = buckets_.emplace(key, Bucket{burst_, now}).first;
    }
    Bucket& bucket = it->second;
    refill(bucket, now);
    if (bucket.tokens >= 1) {
        bucket.tokens -= 1;
        return true;
    }
    // At 10 a minute with 0.25 tokens left, 0.75 / (10 / 60) is 4.5, so the answer is 5 seconds.
    retryAfter = std::max(1, static_cast<int>(std::ceil((1 - bucket.tokens) / perSecond_)));
    return false;
}

}  // namespace service
