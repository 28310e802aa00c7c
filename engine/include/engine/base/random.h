#pragma once
// The one seedable random source of the game. arc4random() gives 32-bit integers for choices
// (`arc4random() % n`); lrand48() gives integers in [0, 2^31) and fraction() = lrand48() / 2^31
// gives uniform fractions in [0, 1). The same seed gives the same sequence on every platform.

#include <cstdint>

namespace engine {

class Random {
public:
    static Random& shared();

    // Seeds both streams (tests, the headless runner).
    void seed(uint64_t s);
    // Seeds only the lrand48() stream, as the C library's srand48 does: a level that seeds it
    // with the time leaves the arc4random() choices alone.
    void seed48(uint64_t s);
    uint32_t arc4random();
    long lrand48();
    double fraction();

private:
    Random() { seed(0); }
    uint64_t lcg_ = 0;  // 48-bit linear congruential state (drand48 family)
    uint64_t mix_ = 0;  // xorshift state for the 32-bit integers
};

inline uint32_t arc4random() {
    return Random::shared().arc4random();
}
inline long lrand48() {
    return Random::shared().lrand48();
}
inline void srand48(long seed) {
    Random::shared().seed48(static_cast<uint64_t>(seed));
}

}  // namespace engine
