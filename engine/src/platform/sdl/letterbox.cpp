/*
 * Fits the largest centred area whose width-to-height ratio stays between two limits into a
 * window; what is left over is for bars.
 */
#include "engine/platform/sdl/letterbox.h"

#include <algorithm>
#include <cmath>

namespace engine {

ViewportRect letterbox(int w, int h, float narrowest, float widest) {
    if (w <= 0 || h <= 0) return {0, 0, std::max(w, 0), std::max(h, 0)};
    float aspect = static_cast<float>(w) / static_cast<float>(h);
    ViewportRect r{0, 0, w, h};
    if (aspect > widest) {
        // With widest 2/3, 1920 x 1080 gives 1080 * 2/3 = 720 wide, at x (1920 - 720) / 2 = 600.
        r.width = std::max(1, static_cast<int>(std::lround(h * widest)));
        r.x = (w - r.width) / 2;
    } else if (aspect < narrowest) {
        r.height = std::max(1, static_cast<int>(std::lround(w / narrowest)));
        r.y = (h - r.height) / 2;
    }
    return r;
}

}  // namespace engine
