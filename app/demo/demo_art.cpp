/*
 * Draws the demo's pictures pixel by pixel from distance functions, so no image file is read. The
 * shapes return roughly how many pixels a point lies outside the outline, negative inside, and
 * that number becomes alpha and, for the pieces, shading too. The piece sheet is cut into sprite
 * frames registered by name, so code that looks them up must run after it. The disc and the panel
 * are plain white with their shape in alpha alone.
 */
#include "demo/demo_art.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/render/sprite_frame_cache.h"

namespace demo {

using namespace engine;

namespace {

constexpr int kCell = 70;

struct Rgb {
    float r, g, b;
};

// Signed distance (pixels, negative inside) of a shape centred at the origin.
using Shape = std::function<float(float x, float y)>;

float circle(float x, float y, float r) {
    return std::sqrt(x * x + y * y) - r;
}

// Shrinks the box by `round`, then swells it again, which rounds the corners. With hw 27 and round
// 8, the point (27, 0) gives qx 8 and a negative qy, so the result is 8 + 0 - 8 = 0, right on the
// edge.
float box(float x, float y, float hw, float hh, float round) {
    float qx = std::fabs(x) - hw + round, qy = std::fabs(y) - hh + round;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - round;
}

float polygon(float x, float y, float r, int sides, float rotation) {
    // Distance to a regular polygon, good enough for flat shapes with an anti-aliased edge.
    const float pi = 3.14159265f;
    float a = std::atan2(y, x) - rotation;
    float seg = 2 * pi / static_cast<float>(sides);
    // Snaps the angle to the nearest side's normal and measures along it; r reaches the corners,
    // the sides lie nearer. Rotation sets a normal's direction, not a corner's: at -pi/2 the
    // triangle gets a flat base and an upward tip.
    float d = std::cos(std::floor(0.5f + a / seg) * seg - a) * std::sqrt(x * x + y * y);
    return d - r * std::cos(pi / static_cast<float>(sides));
}

float star(float x, float y, float r) {
    const float pi = 3.14159265f;
    float a = std::atan2(y, x) + pi / 2;
    // The 100 keeps fmod's argument positive: a * 5 / (2 * pi) can fall to -1.25, and fmod keeps
    // the sign.
    float k =
        std::fabs(std::fmod(a * 5 / (2 * pi) + 100.5f, 1.0f) - 0.5f) * 2;  // 0 at a tip, 1 between
    float radius = r * (1 - 0.45f * k);
    return std::sqrt(x * x + y * y) - radius;
}

// Paints one piece into the sheet at column `col`: body colour with a light top and a dark rim.
void paintPiece(std::vector<uint8_t>& px, int sheetW, int col, const Shape& shape, Rgb c) {
    for (int y = 0; y < kCell; ++y) {
        for (int x = 0; x < kCell; ++x) {
            float fx = static_cast<float>(x) + 0.5f - kCell / 2.0f;
            // Flipped, so y grows upwards for the shapes while rows are stored top first.
            float fy = kCell / 2.0f - (static_cast<float>(y) + 0.5f);
            float d = shape(fx, fy);
            // A one-pixel soft edge: a pixel centred on the outline gets half cover, alpha 127.
            // Skipped pixels keep the sheet's transparent zero.
            float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (cover <= 0) continue;
            // Shade: lighter towards the top left, a dark rim 3 px wide.
            float light = std::clamp(0.75f + (fy - fx) / (kCell * 1.4f), 0.45f, 1.2f);
            float rim = std::clamp(-d / 3.0f, 0.0f, 1.0f);
            float k = light * (0.55f + 0.45f * rim);
            // A highlight of radius 9, up and to the left. ch blends towards white by it: 0.5 with
            // shine 0.8 becomes 0.9.
            float shine = std::max(0.0f, 1 - std::hypot(fx + 9, fy - 11) / 9) * 0.8f;
            auto ch = [&](float v) {
                return static_cast<uint8_t>(
                    std::clamp((v * k + shine * (1 - v * k)) * 255.0f, 0.0f, 255.0f));
            };
            uint8_t* p = &px[(static_cast<size_t>(y) * sheetW + col * kCell + x) * 4];
            p[0] = ch(c.r);
            p[1] = ch(c.g);
            p[2] = ch(c.b);
            p[3] = static_cast<uint8_t>(cover * 255);
        }
    }
}

}  // namespace

RefPtr<Texture> makePieceSheet() {
    const int w = kCell * 6, h = kCell;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
    const float r = 30;
    paintPiece(px, w, 0, [&](float x, float y) { return circle(x, y, r); }, {0.93f, 0.22f, 0.25f});
    paintPiece(px, w, 1, [&](float x, float y) { return box(x, y, r - 3, r - 3, 8); },
               {1.0f, 0.62f, 0.12f});
    paintPiece(px, w, 2, [&](float x, float y) { return polygon(x, y, r + 2, 4, 0); },
               {0.98f, 0.88f, 0.2f});
    paintPiece(px, w, 3,
               [&](float x, float y) { return polygon(x, y + 4, r + 4, 3, -3.14159265f / 2); },
               {0.3f, 0.8f, 0.3f});
    paintPiece(px, w, 4, [&](float x, float y) { return polygon(x, y, r + 1, 6, 0); },
               {0.25f, 0.55f, 0.98f});
    paintPiece(px, w, 5, [&](float x, float y) { return star(x, y, r + 3); }, {0.7f, 0.35f, 0.9f});
    RefPtr<Texture> sheet = Texture::createWithPixels(w, h, std::move(px), 2.0f, "demo_pieces.png");
    for (int i = 0; i < 6; ++i) {
        std::string name = "demo_piece_" + std::to_string(i + 1) + ".png";
        // Columns count from 0 but names from 1: column 1 starts at pixel 70 and is
        // demo_piece_2.png.
        Rect rect(static_cast<float>(i * kCell), 0, kCell, kCell);
        SpriteFrameCache::getInstance().addSpriteFrame(
            SpriteFrame::create(sheet, rect, {}, Size(kCell / 2.0f, kCell / 2.0f), name), name);
    }
    return sheet;
}

RefPtr<Texture> makeDisc(int diameter, float softness) {
    std::vector<uint8_t> px(static_cast<size_t>(diameter) * diameter * 4, 255);
    float r = diameter / 2.0f;
    for (int y = 0; y < diameter; ++y) {
        for (int x = 0; x < diameter; ++x) {
            float d =
                std::hypot(static_cast<float>(x) + 0.5f - r, static_cast<float>(y) + 0.5f - r);
            // With diameter 160 and softness 70, alpha is full up to 10 pixels from the centre and
            // half at 45. Softness 0 takes the hard edge, which also avoids a division by zero.
            float a =
                softness > 0 ? std::clamp((r - d) / softness, 0.0f, 1.0f) : (d <= r ? 1.0f : 0.0f);
            px[(static_cast<size_t>(y) * diameter + x) * 4 + 3] = static_cast<uint8_t>(a * 255);
        }
    }
    return Texture::createWithPixels(diameter, diameter, std::move(px), 2.0f, "demo_disc.png");
}

RefPtr<Texture> makeRoundedRect(int width, int height, int radius) {
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float fx = static_cast<float>(x) + 0.5f - width / 2.0f,
                  fy = static_cast<float>(y) + 0.5f - height / 2.0f;
            // The box fills the picture, so the straight sides are opaque to the last pixel and
            // only the corners are softened.
            float d = box(fx, fy, width / 2.0f, height / 2.0f, static_cast<float>(radius));
            px[(static_cast<size_t>(y) * width + x) * 4 + 3] =
                static_cast<uint8_t>(std::clamp(0.5f - d, 0.0f, 1.0f) * 255);
        }
    }
    return Texture::createWithPixels(width, height, std::move(px), 2.0f, "demo_panel.png");
}

}  // namespace demo
