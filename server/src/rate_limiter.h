#pragma once
// Token buckets keyed by a text (an address, a device): each key may spend `burst` requests at
// once and regains `perMinute` of them a minute. Safe to call from many threads.

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace service {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    // perMinute 0 lets every request through. At most `maxKeys` keys are remembered; a bucket
    // that has filled up again is forgotten first.
    RateLimiter(int burst, int perMinute, size_t maxKeys = 100'000);

    // Takes one token for `key`. False when none is left; `retryAfter` then holds the whole
    // seconds until one will be (at least 1).
    bool take(const std::string& key, Clock::time_point now, int& retryAfter);

    bool enabled() const { return perSecond_ > 0; }

private:
    struct Bucket {
        double tokens;
        Clock::time_point updated;
    };
    void refill(Bucket& bucket, Clock::time_point now) const;
    void forgetFullBuckets(Clock::time_point now);

    const double burst_;
    const double perSecond_;
    const size_t maxKeys_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace service
