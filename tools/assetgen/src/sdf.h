// Signed-distance shapes (pixels; negative inside) and the brushes that paint them with
// anti-aliased edges. Picture coordinates have y pointing down.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "image.h"

namespace assetgen {

struct V2 {
    float x = 0, y = 0;
};
inline V2 operator+(V2 a, V2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline V2 operator-(V2 a, V2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline V2 operator*(V2 a, float s) {
    return {a.x * s, a.y * s};
}
inline float dot(V2 a, V2 b) {
    return a.x * b.x + a.y * b.y;
}
inline float len(V2 a) {
    return std::sqrt(dot(a, a));
}
V2 rotate(V2 p, float degrees);

using Sdf = std::function<float(V2)>;
using Paint = std::function<Color(V2 p, float d)>;

// Primitives.
Sdf circle(V2 c, float r);
Sdf ellipse(V2 c, float rx, float ry);
Sdf roundBox(V2 c, V2 half, float radius);
Sdf polygon(std::vector<V2> pts);  // any simple polygon
Sdf regular(V2 c, float r, int n, float rotDeg, float rounding);
Sdf star(V2 c, float rOuter, float rInner, int points, float rotDeg, float rounding);
Sdf heart(V2 c, float size);
Sdf capsule(V2 a, V2 b, float r);
Sdf ring(V2 c, float r, float thickness);

// Combinators.
Sdf unite(Sdf a, Sdf b);
Sdf intersect(Sdf a, Sdf b);
Sdf subtract(Sdf a, Sdf b);
Sdf offset(Sdf a, float r);  // r > 0 grows the shape
Sdf translate(Sdf a, V2 by);
Sdf rotateAbout(Sdf a, V2 c, float degrees);
Sdf scaleAbout(Sdf a, V2 c, float s);
Sdf outline(Sdf a, float width);  // a band of the given width centred on the edge

float smoothstep(float e0, float e1, float x);
float coverage(float d);  // 1 px anti-aliasing

// Brushes.
void fill(Image& img, const Sdf& s, Color c);
void fill(Image& img, const Sdf& s, const Paint& paint);
void fillVertical(Image& img, const Sdf& s, Color top, Color bottom, float y0, float y1);
void stroke(Image& img, const Sdf& s, float width, Color c);
// Soft shadow or glow: alpha falls off over `soft` pixels outside the shape.
void glow(Image& img, const Sdf& s, Color c, float soft);

struct Look {
    Color base;
    float outlineWidth = 2.5f;
    float shadow = 0.35f;
    float gloss = 0.6f;
    Color shade{0, 0, 0, 0};  // colour of the shaded side; default: the base darkened
};
// The house style of every piece: drop shadow, dark rim, body gradient with edge shading,
// a gloss band along the top and a specular dot.
void glossy(Image& img, const Sdf& s, const Look& look);

}  // namespace assetgen
