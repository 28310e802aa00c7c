#pragma once
// Rounding to the nearest whole number, halves away from zero, as std::lround does, without the
// library call: fades round an opacity on every frame of every fading node.

#include <cmath>

namespace engine {

inline long roundHalfAway(float x) {
    // From 2^23 on every float is whole; beyond long's range (and NaN) std::lround decides.
    if (!(std::fabs(x) < 8388608.0f)) return std::lround(x);
    long whole = static_cast<long>(x);           // toward zero
    float part = x - static_cast<float>(whole);  // exact: the bits below the point
    if (part >= 0.5f) return whole + 1;
    if (part <= -0.5f) return whole - 1;
    return whole;
}

}  // namespace engine
