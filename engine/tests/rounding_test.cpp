#include "engine/base/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine {
namespace {

TEST(Rounding, AgreesWithTheLibraryEverywhereThatMatters) {
    // Every half, its neighbours on both sides and a spread of the floats between, from tiny
    // fractions to past 2^23 where every float is whole; both signs.
    auto check = [](float x) {
        ASSERT_EQ(roundHalfAway(x), std::lround(x)) << x;
        ASSERT_EQ(roundHalfAway(-x), std::lround(-x)) << -x;
    };
    for (int n = 0; n < 1100; ++n) {
        const float half = n + 0.5f;
        check(half);
        check(std::nextafter(half, 0.0f));
        check(std::nextafter(half, 2000.0f));
        check(static_cast<float>(n));
    }
    for (float x = 1e-6f; x < 3e7f; x = std::nextafter(x * 1.0001f, 4e7f)) check(x);
    check(0.0f);
    check(0.49999997f);
    check(8388607.5f);
    check(std::numeric_limits<float>::denorm_min());
}

}  // namespace
}  // namespace engine
