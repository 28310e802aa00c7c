#include "engine/base/random.h"

namespace engine {

Random& Random::shared() {
    static Random r;
    return r;
}

void Random::seed48(uint64_t s) {
    // srand48: high 32 bits of the state from the seed, low 16 bits 0x330E.
    lcg_ = ((s & 0xFFFFFFFFull) << 16 | 0x330Eull) & 0xFFFFFFFFFFFFull;
}

void Random::seed(uint64_t s) {
    seed48(s);
    // splitmix64 spreads the seed for the second stream.
    uint64_t z = s + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    mix_ = (z ^ (z >> 31)) | 1;
}

long Random::lrand48() {
    lcg_ = (0x5DEECE66Dull * lcg_ + 0xB) & 0xFFFFFFFFFFFFull;
    return static_cast<long>(lcg_ >> 17);
}

uint32_t Random::arc4random() {
    // xorshift64*
    mix_ ^= mix_ >> 12;
    mix_ ^= mix_ << 25;
    mix_ ^= mix_ >> 27;
    return static_cast<uint32_t>((mix_ * 0x2545F4914F6CDD1Dull) >> 32);
}

double Random::fraction() {
    return static_cast<double>(lrand48()) / 2147483648.0;
}

}  // namespace engine
