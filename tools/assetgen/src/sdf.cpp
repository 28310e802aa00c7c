/*
 * Shapes here are closures that map a point to a signed distance, and larger shapes are made by
 * wrapping closures in other closures. Operands are captured by value, so a finished shape stays
 * usable after its parts go out of scope. The brushes evaluate a shape at pixel centres (x + 0.5,
 * y + 0.5) and turn the distance into alpha, with coverage for a crisp edge or smoothstep for a
 * soft one. Brushes blend onto what the picture already holds, so the order of calls is the order
 * of layers.
 */
#include "sdf.h"

#include <algorithm>

namespace assetgen {

static constexpr float kPi = 3.14159265358979f;

// With y pointing down a positive angle turns clockwise on screen: (1, 0) by 90 degrees becomes
// (0, 1), which lies below.
V2 rotate(V2 p, float deg) {
    float a = deg * kPi / 180.0f, c = std::cos(a), s = std::sin(a);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

Sdf circle(V2 c, float r) {
    return [=](V2 p) { return len(p - c) - r; };
}

// Zero lies exactly on the edge, but elsewhere this is an approximation that runs short along the
// longer axis. With rx 10 and ry 5, a point 20 to the right gives k = 2 and distance 5, though the
// edge is 10 away. Both radii must be non-zero.
Sdf ellipse(V2 c, float rx, float ry) {
    return [=](V2 p) {
        V2 q = p - c;
        float k = std::sqrt((q.x * q.x) / (rx * rx) + (q.y * q.y) / (ry * ry));
        return (k - 1.0f) * std::min(rx, ry);
    };
}

// The half size includes the rounding: the box is shrunk by r, then the final - r grows it back
// with round corners. With half 31 and r 9, a point on the flat side has q.x = 9 and yields 9 - 9
// = 0.
Sdf roundBox(V2 c, V2 half, float r) {
    return [=](V2 p) {
        V2 q{std::fabs(p.x - c.x) - half.x + r, std::fabs(p.y - c.y) - half.y + r};
        V2 m{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
        return len(m) + std::min(std::max(q.x, q.y), 0.0f) - r;
    };
}

// Keeps the smallest squared distance to an edge and takes one root at the end. Needs at least one
// point, and neighbouring points must differ because the projection divides by the squared edge
// length.
Sdf polygon(std::vector<V2> v) {
    return [v](V2 p) {
        size_t n = v.size();
        float d = dot(p - v[0], p - v[0]);
        float s = 1.0f;
        for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
            V2 e = v[j] - v[i], w = p - v[i];
            float t = std::clamp(dot(w, e) / dot(e, e), 0.0f, 1.0f);
            V2 b = w - e * t;
            d = std::min(d, dot(b, b));
            // Flips the sign for each edge that a horizontal ray from p crosses, so an odd count
            // means inside. The pairing of >= with < counts a vertex level with p once, not twice.
            bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * std::sqrt(d);
    };
}

// Corners are placed at r - rounding and the offset adds the rounding back, so the rounded tips
// still reach r. The -90 puts the first corner at the top when rotDeg is 0.
Sdf regular(V2 c, float r, int n, float rotDeg, float rounding) {
    std::vector<V2> pts;
    for (int i = 0; i < n; ++i) {
        float a = (rotDeg + 360.0f * i / n - 90.0f) * kPi / 180.0f;
        pts.push_back({c.x + (r - rounding) * std::cos(a), c.y + (r - rounding) * std::sin(a)});
    }
    return offset(polygon(pts), rounding);
}

Sdf star(V2 c, float ro, float ri, int k, float rotDeg, float rounding) {
    std::vector<V2> pts;
    // Even points are tips and odd ones notches, 180 / k degrees apart: k = 5 gives 10 points at
    // 36 degree steps.
    for (int i = 0; i < 2 * k; ++i) {
        float r = (i % 2 == 0 ? ro : ri) - rounding;
        float a = (rotDeg + 180.0f * i / k - 90.0f) * kPi / 180.0f;
        pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return offset(polygon(pts), rounding);
}

Sdf heart(V2 c, float size) {
    // Two circles and a rounded point, joined; size is the overall width.
    float r = size * 0.27f;
    Sdf lobes = unite(circle({c.x - size * 0.22f, c.y - size * 0.12f}, r),
                      circle({c.x + size * 0.22f, c.y - size * 0.12f}, r));
    // For size 100 the upper corners reach 45.5 + 4 = 49.5 from the centre, just beyond the lobes'
    // 22 + 27 = 49, and the tip ends 44 below it.
    Sdf point = offset(polygon({{c.x - size * 0.455f, c.y - size * 0.02f},
                                {c.x + size * 0.455f, c.y - size * 0.02f},
                                {c.x, c.y + size * 0.40f}}),
                       size * 0.04f);
    Sdf u = unite(lobes, point);
    return u;
}

Sdf capsule(V2 a, V2 b, float r) {
    return [=](V2 p) {
        V2 pa = p - a, ba = b - a;
        // Clamping h to the segment gives the round ends. The end points must differ, or this
        // divides by zero.
        float h = std::clamp(dot(pa, ba) / dot(ba, ba), 0.0f, 1.0f);
        return len(pa - ba * h) - r;
    };
}

Sdf ring(V2 c, float r, float t) {
    return outline(circle(c, r), t);
}

// The nearer shape wins. Where the two overlap the result understates the depth, which shows if it
// is later shrunk or outlined.
Sdf unite(Sdf a, Sdf b) {
    return [=](V2 p) { return std::min(a(p), b(p)); };
}
Sdf intersect(Sdf a, Sdf b) {
    return [=](V2 p) { return std::max(a(p), b(p)); };
}
Sdf subtract(Sdf a, Sdf b) {
    // Negating b swaps its inside and outside, so this is the intersection of a with everything
    // that is not b.
    return [=](V2 p) { return std::max(a(p), -b(p)); };
}
Sdf offset(Sdf a, float r) {
    return [=](V2 p) { return a(p) - r; };
}
Sdf translate(Sdf a, V2 by) {
    return [=](V2 p) { return a(p - by); };
}
Sdf rotateAbout(Sdf a, V2 c, float deg) {
    // The query point is turned the opposite way, which has the same effect as turning the shape.
    return [=](V2 p) { return a(c + rotate(p - c, -deg)); };
}
Sdf scaleAbout(Sdf a, V2 c, float s) {
    // The point is mapped back to the unscaled shape, and the result is multiplied by s to be in
    // pixels again; without that the one pixel edge would widen or narrow with the scale. s must
    // be positive.
    return [=](V2 p) { return a(c + (p - c) * (1.0f / s)) * s; };
}
Sdf outline(Sdf a, float w) {
    return [=](V2 p) { return std::fabs(a(p)) - w / 2; };
}

float smoothstep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A pixel centre on the edge gets 0.5; half a pixel inside gives 1 and half a pixel outside gives
// 0.
float coverage(float d) {
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

void fill(Image& img, const Sdf& s, const Paint& paint) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            V2 p{x + 0.5f, y + 0.5f};
            float d = s(p);
            float cov = coverage(d);
            if (cov <= 0.0f) continue;
            img.blend(x, y, paint(p, d), cov);
        }
}

void fill(Image& img, const Sdf& s, Color c) {
    fill(img, s, [c](V2, float) { return c; });
}

void fillVertical(Image& img, const Sdf& s, Color top, Color bottom, float y0, float y1) {
    fill(img, s, [=](V2 p, float) {
        return mix(top, bottom, std::clamp((p.y - y0) / (y1 - y0), 0.0f, 1.0f));
    });
}

void stroke(Image& img, const Sdf& s, float width, Color c) {
    fill(img, outline(s, width), c);
}

void glow(Image& img, const Sdf& s, Color c, float soft) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            float d = s({x + 0.5f, y + 0.5f});
            // The fade starts one pixel inside the edge. With soft = 3, a point on the edge has t
            // = 0.25 and alpha of about 0.84.
            float a = 1.0f - smoothstep(-1.0f, soft, d);
            if (a > 0) img.blend(x, y, c, a);
        }
}

void glossy(Image& img, const Sdf& s, const Look& look) {
    // Bounds of the shape, for the gradients.
    float top = 1e9f, bottom = -1e9f, left = 1e9f, right = -1e9f;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (s({x + 0.5f, y + 0.5f}) < 0) {
                top = std::min(top, y + 0.0f);
                bottom = std::max(bottom, y + 1.0f);
                left = std::min(left, x + 0.0f);
                right = std::max(right, x + 1.0f);
            }
    // No pixel centre was inside, so the bounds kept their start values. Leaving here also keeps h
    // and w at 1 or more for the divisions below.
    if (top > bottom) return;
    float h = bottom - top, w = right - left;
    Color base = look.base;
    if (look.shadow > 0)
        glow(img, translate(s, {0, h * 0.05f + 1.0f}), {0, 0, 0, look.shadow}, 3.0f);
    // A shade with zero alpha means none was given, and the darker tones are then derived from the
    // base.
    bool custom = look.shade.a > 0;
    Color rim = custom ? darken(look.shade, 0.45f) : darken(base, 0.55f);
    // Paints the whole grown silhouette; the body drawn next covers all but the outer outlineWidth
    // pixels.
    fill(img, offset(s, look.outlineWidth), rim);
    Color hi = lighten(base, 0.35f);
    Color lo = custom ? mix(base, look.shade, 0.55f) : darken(base, 0.22f);
    Color edge = custom ? look.shade : darken(base, 0.35f);
    fill(img, s, [=](V2 p, float d) {
        float t = std::clamp((p.y - top) / h, 0.0f, 1.0f);
        Color c = mix(hi, lo, t);
        // Edge shading: a touch darker near the rim so the body reads as rounded.
        float depth = std::clamp(-d / (std::min(w, h) * 0.16f), 0.0f, 1.0f);
        return mix(edge, c, std::sqrt(depth));
    });
    if (look.gloss > 0) {
        V2 gc{left + w * 0.45f, top + h * 0.30f};
        // Clipping to the shape shrunk by 9 % of its width keeps the gloss off the rim.
        Sdf band = intersect(offset(s, -w * 0.09f), ellipse(gc, w * 0.36f, h * 0.22f));
        float g = look.gloss;
        fill(img, band, [=](V2 p, float) {
            float t = std::clamp((p.y - (gc.y - h * 0.22f)) / (h * 0.44f), 0.0f, 1.0f);
            // Alpha falls to 15 % of its start down the ellipse: a gloss of 0.6 ends at 0.09.
            return Color{1, 1, 1, g * (1.0f - t * 0.85f)};
        });
        fill(img,
             intersect(offset(s, -2),
                       ellipse({left + w * 0.30f, top + h * 0.24f}, w * 0.07f, h * 0.05f)),
             Color{1, 1, 1, std::min(1.0f, g + 0.3f)});
    }
}

}  // namespace assetgen
