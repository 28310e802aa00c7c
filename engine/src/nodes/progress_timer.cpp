/*
 * Shows part of a picture according to a percentage from 0 to 100, either as a bar or as a sweep
 * around a midpoint. The setters just store clamped state, and draw has the quads rebuilt from it,
 * so there is no cache to invalidate. localQuads picks the bar or radial builder; both lay out
 * points in node space and get texture coordinates through PictureMap. draw then moves the
 * finished quads to world space and passes them to the DrawList.
 */
#include "engine/nodes/progress_timer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/nodes/sprite.h"
#include "engine/render/quad_helpers.h"

namespace engine {
namespace {

Vec2 clamp01(Vec2 v) {
    return {std::clamp(v.x, 0.0f, 1.0f), std::clamp(v.y, 0.0f, 1.0f)};
}

// Node-space points of the picture and their texture coordinates.
struct PictureMap {
    Rect rect;  // node space
    Rect px;    // pixels, y from the top
    float texW = 1, texH = 1;

    // Interpolates linearly from rect to px. Node y grows upwards and pixel y downwards, so fy is
    // measured from the top edge. With rect x from 10 to 110 and px x from 64 to 264, p.x = 35
    // gives fx = 0.25 and pixel 114. An empty rect gives 0 instead of a division by zero.
    Vertex vertex(Vec2 p, Color4B c) const {
        float fx = rect.size.width > 0 ? (p.x - rect.minX()) / rect.size.width : 0;
        float fy = rect.size.height > 0 ? (rect.maxY() - p.y) / rect.size.height : 0;
        return {p.x, p.y, (px.minX() + fx * px.size.width) / texW,
                (px.minY() + fy * px.size.height) / texH, c};
    }
};

// Where a ray from m (inside the unit square) at `angle` (clockwise from up) leaves the square.
Vec2 rayExit(Vec2 m, float angle) {
    float dx = std::sin(angle), dy = std::cos(angle);
    // Exact quarter turns land exactly on an edge's middle.
    if (std::fabs(dx) < 1e-6f) dx = 0;
    if (std::fabs(dy) < 1e-6f) dy = 0;
    // t becomes the nearest distance to an edge the ray is heading for. Sine and cosine are never
    // both near zero, so at least one test below replaces this start value. From (0.5, 0.5) at an
    // eighth of a turn both distances are about 0.707 and the exit is the corner (1, 1).
    float t = 1e9f;
    if (dx > 1e-6f) t = std::min(t, (1 - m.x) / dx);
    if (dx < -1e-6f) t = std::min(t, -m.x / dx);
    if (dy > 1e-6f) t = std::min(t, (1 - m.y) / dy);
    if (dy < -1e-6f) t = std::min(t, -m.y / dy);
    // If m already lies on the edge the ray faces, t is 0 and the exit is m itself. The clamp
    // removes rounding that would land just outside the square.
    return {std::clamp(m.x + t * dx, 0.0f, 1.0f), std::clamp(m.y + t * dy, 0.0f, 1.0f)};
}

// Angle of p around m, clockwise from up, in [0, 2 pi).
float angleOf(Vec2 m, Vec2 p) {
    // Passing x before y makes atan2 measure clockwise from up: a point straight to the right
    // gives a quarter turn. Points on the left come out negative and are moved up by a full turn.
    float a = std::atan2(p.x - m.x, p.y - m.y);
    return a < 0 ? a + 2 * std::numbers::pi_v<float> : a;
}

}  // namespace

ProgressTimer::ProgressTimer() {
    anchorPoint_ = Vec2(0.5f, 0.5f);
}

RefPtr<ProgressTimer> ProgressTimer::create(RefPtr<SpriteFrame> picture) {
    if (!picture || !picture->getTexture()) return {};
    RefPtr<ProgressTimer> p(new ProgressTimer());
    p->setSpriteFrame(std::move(picture));
    return p;
}

RefPtr<ProgressTimer> ProgressTimer::create(RefPtr<Texture> picture) {
    return create(SpriteFrame::createWithTexture(std::move(picture)));
}

// Takes over the frame, colour and opacity; the sprite's flips and blend mode are not carried
// across. A sprite without a frame yields null through the check in the other create.
RefPtr<ProgressTimer> ProgressTimer::create(const RefPtr<Sprite>& sprite) {
    if (!sprite) return {};
    RefPtr<ProgressTimer> p = create(RefPtr<SpriteFrame>(sprite->getSpriteFrame()));
    if (p) {
        p->setColor(sprite->getColor());
        p->setOpacity(sprite->getOpacity());
    }
    return p;
}

// Null keeps the current picture. Otherwise the content size is reset to the untrimmed size of the
// new frame, replacing a size set earlier.
void ProgressTimer::setSpriteFrame(RefPtr<SpriteFrame> picture) {
    if (!picture) return;
    frame_ = std::move(picture);
    setContentSize(frame_->getOriginalSize());
}

void ProgressTimer::setMidpoint(Vec2 midpoint) {
    midpoint_ = clamp01(midpoint);
}
void ProgressTimer::setBarChangeRate(Vec2 rate) {
    rate_ = clamp01(rate);
}
// radialQuads relies on this range: the sweep never exceeds a full turn.
void ProgressTimer::setPercentage(float percentage) {
    percentage_ = std::clamp(percentage, 0.0f, 100.0f);
}

// Places the trimmed picture inside the untrimmed one. For an original of 100 x 100, a trimmed
// size of 60 x 40 and an offset of (5, 0), the origin is (25, 30). Needs a frame.
Rect ProgressTimer::pictureRect() const {
    Size orig = frame_->getOriginalSize(), size = frame_->getSize();
    Vec2 off = frame_->getOffset();
    return Rect((orig.width - size.width) / 2 + off.x, (orig.height - size.height) / 2 + off.y,
                size.width, size.height);
}

std::vector<Quad> ProgressTimer::localQuads(uint8_t opacity) const {
    std::vector<Quad> out;
    // The builders below dereference the frame and its texture without checking, so they must be
    // reached through this test.
    if (!frame_ || !frame_->getTexture() || percentage_ <= 0) return out;
    Color4B color(color_, opacity);
    if (type_ == ProgressType::Bar)
        barQuads(out, color);
    else
        radialQuads(out, color);
    return out;
}

// Crops the picture to the shown rectangle rather than squeezing it.
void ProgressTimer::barQuads(std::vector<Quad>& out, Color4B color) const {
    const float alpha = percentage_ / 100;
    const Size s = contentSize_;
    // Along an axis the shown part is alpha of it (rate 1) up to all of it (rate 0), placed so
    // that it grows away from the midpoint.
    float ex = 1 - rate_.x * (1 - alpha), ey = 1 - rate_.y * (1 - alpha);
    // With midpoint 0.5, rate 1 and 25 percent of a 200 wide node, ex is 0.25 and x0 is 0.375, so
    // x runs from 75 to 125. With midpoint 0 it runs from 0 to 50.
    float x0 = midpoint_.x * (1 - ex), y0 = midpoint_.y * (1 - ey);
    Rect shown(x0 * s.width, y0 * s.height, ex * s.width, ey * s.height);
    Rect pic = pictureRect();
    // The shown part is measured on the whole content, trimmed margins included, so a small
    // percentage can fall entirely in a margin and add no quad.
    float l = std::max(shown.minX(), pic.minX()), r = std::min(shown.maxX(), pic.maxX());
    float b = std::max(shown.minY(), pic.minY()), t = std::min(shown.maxY(), pic.maxY());
    if (r <= l || t <= b) return;
    Texture* tex = frame_->getTexture();
    PictureMap map{pic, frame_->getRectInPixels(), float(tex->pixelsWide()),
                   float(tex->pixelsHigh())};
    Quad q;
    q.v[0] = map.vertex({l, b}, color);
    q.v[1] = map.vertex({r, b}, color);
    q.v[2] = map.vertex({l, t}, color);
    q.v[3] = map.vertex({r, t}, color);
    out.push_back(q);
}

// Builds a fan of triangles from the midpoint to a rim along the picture's border. The rim is the
// exit point straight up, the corners the sweep passes, then the exit point at the end angle. At
// 50 percent around the centre it is (0.5, 1), (1, 1), (1, 0), (0.5, 0), which makes three
// triangles.
void ProgressTimer::radialQuads(std::vector<Quad>& out, Color4B color) const {
    Rect pic = pictureRect();
    Texture* tex = frame_->getTexture();
    PictureMap map{pic, frame_->getRectInPixels(), float(tex->pixelsWide()),
                   float(tex->pixelsHigh())};
    auto toNode = [&](Vec2 u) {
        return Vec2(pic.minX() + u.x * pic.size.width, pic.minY() + u.y * pic.size.height);
    };
    // A full sweep would start and end at the same rim point; one rectangle covers it.
    if (percentage_ >= 100) {
        Quad q;
        q.v[0] = map.vertex({pic.minX(), pic.minY()}, color);
        q.v[1] = map.vertex({pic.maxX(), pic.minY()}, color);
        q.v[2] = map.vertex({pic.minX(), pic.maxY()}, color);
        q.v[3] = map.vertex({pic.maxX(), pic.maxY()}, color);
        out.push_back(q);
        return;
    }
    // The sweep is computed clockwise; a reverse one is the mirror image around the midpoint.
    Vec2 m = midpoint_;
    // Only the rim is worked out in mirrored space and flipped back further down. The fan's centre
    // uses the unmirrored m.
    Vec2 mm = reverse_ ? Vec2(1 - m.x, m.y) : m;
    const float end = percentage_ / 100 * 2 * std::numbers::pi_v<float>;
    std::vector<Vec2> rim;
    rim.push_back(rayExit(mm, 0));
    std::vector<std::pair<float, Vec2>> corners;
    for (Vec2 c : {Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Vec2(1, 1)}) {
        // A corner that coincides with the midpoint has no direction and spans no area.
        if (c == mm) continue;
        float a = angleOf(mm, c);
        // Both bounds are strict because a corner exactly at the start or end angle is already
        // supplied by rayExit.
        if (a > 0 && a < end) corners.push_back({a, c});
    }
    // Neighbouring rim points become triangles, so the corners must follow the sweep and not the
    // order of the list above.
    std::sort(corners.begin(), corners.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& c : corners) rim.push_back(c.second);
    rim.push_back(rayExit(mm, end));
    for (Vec2& p : rim)
        if (reverse_) p.x = 1 - p.x;

    Vec2 centre = toNode(m);
    for (size_t i = 0; i + 1 < rim.size(); ++i) {
        Vec2 a = toNode(rim[i]), b = toNode(rim[i + 1]);
        // Happens when the sweep ends on a corner, for instance; the triangle would have no area.
        if (a == b) continue;
        Quad q;
        q.v[0] = map.vertex(centre, color);
        q.v[1] = map.vertex(a, color);
        q.v[2] = map.vertex(b, color);
        // Repeating the last vertex turns the quad into a single triangle.
        q.v[3] = q.v[2];
        out.push_back(q);
    }
}

void ProgressTimer::draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t opacity) {
    if (opacity == 0) return;
    Texture* tex = frame_ ? frame_->getTexture() : nullptr;
    // Works on copies and changes positions only. With no frame or texture the list is empty, so a
    // null tex never reaches addQuad.
    for (Quad q : localQuads(opacity)) {
        for (Vertex& v : q.v) {
            Vec2 w = nodeToWorld.apply({v.x, v.y});
            v.x = w.x;
            v.y = w.y;
        }
        list.addQuad(tex, BlendMode::Alpha, q);
    }
}

}  // namespace engine
