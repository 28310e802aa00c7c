#pragma once
// Where the three star markers sit along the score bar.

#include <array>

namespace play {

// The x of each marker on a bar `barWidth` wide that is full at 110 % of the three-star score:
// at its threshold where it can be, moved as little as needed so that neighbours stay
// more than `markerWidth` apart and every marker stays on the bar (one long enough for three).
std::array<float, 3> starMarkerPositions(const std::array<int, 3>& thresholds, float barWidth,
                                         float markerWidth);

}  // namespace play
