// The score bar's star markers for thresholds the catalogue may hold now or after a
// recalibration: apart, in order and on the bar, at their threshold wherever there is room.
#include <gtest/gtest.h>

#include <array>

#include "play/star_markers.h"

namespace {

TEST(StarMarkersTest, ApartInOrderAndOnTheBarForAnyThresholds) {
    const float bar = 116, marker = 18;
    struct Case {
        const char* what;
        std::array<int, 3> thresholds;
    };
    const Case cases[] = {
        {"far apart", {10000, 50000, 90000}},
        {"two and three close", {26500, 38500, 45000}},
        {"all three within a marker", {95000, 96000, 97000}},
        {"all equal", {5000, 5000, 5000}},
        {"one star near nothing", {1, 2, 100000}},
        {"descending", {90000, 50000, 10000}},
        {"zero", {0, 0, 0}},
        {"negative", {-100, 0, 100}},
        {"huge", {2000000000, 2100000000, 2147483000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<float, 3> x = play::starMarkerPositions(c.thresholds, bar, marker);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(x[i], marker / 2 - 0.01f);
            EXPECT_LE(x[i], bar - marker / 2 + 0.01f);
            if (i > 0) {
                EXPECT_GT(x[i] - x[i - 1], marker) << "markers " << i - 1 << " and " << i;
            }
        }
    }
    // With room, a marker sits at its threshold on a bar full at 110 % of three stars.
    std::array<float, 3> x = play::starMarkerPositions({10000, 50000, 90000}, bar, marker);
    EXPECT_NEAR(x[0], 10000 * bar / 99000, 0.01);
    EXPECT_NEAR(x[1], 50000 * bar / 99000, 0.01);
}

}  // namespace
