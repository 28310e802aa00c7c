#include "play/star_markers.h"

#include <algorithm>
#include <cmath>

namespace play {

std::array<float, 3> starMarkerPositions(const std::array<int, 3>& thresholds, float barWidth,
                                         float markerWidth) {
    // Whole points, as the bar counts them; in double, so no threshold can overflow it.
    const double full = std::floor(thresholds[2] * 1.1);
    // A fifth of a marker between neighbours, so two stars never read as one.
    const float gap = markerWidth * 1.2f;
    // The ends of the bar hold half a marker; a bar too short for three spreads them evenly.
    float lo = markerWidth / 2, hi = barWidth - markerWidth / 2;
    if (hi - lo < 2 * gap) {
        lo = barWidth / 2 - gap;
        hi = barWidth / 2 + gap;
    }
    std::array<float, 3> x{};
    for (int i = 0; i < 3; ++i) {
        float ideal = full > 0
                          ? static_cast<float>(thresholds[i] * static_cast<double>(barWidth) / full)
                          : barWidth * (i + 1) / 4;
        x[i] = std::clamp(ideal, lo + i * gap, hi - (2 - i) * gap);
    }
    // Pushed right past a close left neighbour, then back left from the right end.
    for (int i = 1; i < 3; ++i) x[i] = std::max(x[i], x[i - 1] + gap);
    for (int i = 1; i >= 0; --i) x[i] = std::min(x[i], x[i + 1] - gap);
    return x;
}

}  // namespace play
