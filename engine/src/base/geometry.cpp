/*
 * Maps all four corners, since rotation or skew can make any of them the extreme, and returns the
 * upright rectangle around them. A 4 by 2 rectangle at the origin, under (x, y) to (-y, x),
 * becomes x -2, y 0, 2 wide, 4 high.
 */
#include "engine/base/geometry.h"

#include <algorithm>

namespace engine {

Rect transformRect(const Rect& r, const AffineTransform& t) {
    Vec2 p[4] = {t.apply({r.minX(), r.minY()}), t.apply({r.maxX(), r.minY()}),
                 t.apply({r.minX(), r.maxY()}), t.apply({r.maxX(), r.maxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (auto& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace engine
