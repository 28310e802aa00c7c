#pragma once
// For the nodes that emit textured rectangles (labels, nine-slice, progress bar); not an API.

#include "engine/base/geometry.h"
#include "engine/render/draw_list.h"
#include "engine/render/texture.h"

namespace engine::detail {

// Texture coordinates of a pixel rectangle (y from the top): u0,v0 its top-left, u1,v1 its
// bottom-right.
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

inline UvRect uvOf(const Texture* t, const Rect& px) {
    if (!t || t->pixelsWide() <= 0 || t->pixelsHigh() <= 0) return {};
    float w = float(t->pixelsWide()), h = float(t->pixelsHigh());
    return {px.minX() / w, px.minY() / h, px.maxX() / w, px.maxY() / h};
}

// Fills q with `uv` shown over `rect` (node space, y up), corners taken to world space.
inline void putQuad(Quad& q, const AffineTransform& toWorld, const Rect& rect, const UvRect& uv,
                    Color4B color) {
    const float xs[4] = {rect.minX(), rect.maxX(), rect.minX(), rect.maxX()};
    const float ys[4] = {rect.minY(), rect.minY(), rect.maxY(), rect.maxY()};
    const float u[4] = {uv.u0, uv.u1, uv.u0, uv.u1};
    const float v[4] = {uv.v1, uv.v1, uv.v0, uv.v0};
    for (int i = 0; i < 4; ++i) {
        Vec2 w = toWorld.apply({xs[i], ys[i]});
        q.v[i] = {w.x, w.y, u[i], v[i], color};
    }
}

// The same as a new quad of the list.
inline void addRectQuad(DrawList& list, Texture* texture, BlendMode blend,
                        const AffineTransform& toWorld, const Rect& rect, const UvRect& uv,
                        Color4B color) {
    putQuad(*list.addQuad(texture, blend), toWorld, rect, uv, color);
}

// The quad showing `uv` over `rect` (node space, y up), corners taken to world space.
inline Quad makeQuad(const AffineTransform& toWorld, const Rect& rect, const UvRect& uv,
                     Color4B color) {
    Quad q;
    putQuad(q, toWorld, rect, uv, color);
    return q;
}

}  // namespace engine::detail
