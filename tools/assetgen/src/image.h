// RGBA float pictures and the few operations the painters need: compositing, blits, PNG output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Color {
    float r = 0, g = 0, b = 0, a = 0;
};

// 0xRRGGBB
Color hex(uint32_t rgb, float a = 1.0f);
Color mix(Color a, Color b, float t);
Color lighten(Color c, float t);  // towards white
Color darken(Color c, float t);   // towards black
Color withAlpha(Color c, float a);

class Image {
public:
    Image() = default;
    Image(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h) {}

    int width() const { return w_; }
    int height() const { return h_; }
    bool empty() const { return w_ == 0 || h_ == 0; }

    Color& at(int x, int y) { return px_[static_cast<size_t>(y) * w_ + x]; }
    const Color& at(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }

    // Source-over compositing of c, weighted by coverage.
    void blend(int x, int y, Color c, float coverage = 1.0f);
    void fill(Color c);
    // Draws src with its top-left corner at (x, y), source-over, scaled by opacity.
    void draw(const Image& src, int x, int y, float opacity = 1.0f);
    // Draws src scaled by s (bilinear) centred at (cx, cy).
    void drawScaled(const Image& src, float cx, float cy, float s, float opacity = 1.0f);
    Image crop(int x, int y, int w, int h) const;
    // Box-filtered downscale by an integer factor.
    Image downscale(int factor) const;
    Color sample(float x, float y) const;  // bilinear, transparent outside

private:
    int w_ = 0, h_ = 0;
    std::vector<Color> px_;
};

// Writes an 8-bit PNG: RGBA, or RGB when opaque is set. Returns false on failure.
// levels < 256 rounds every channel to that many steps (smaller files, for busy pages).
bool writePng(const std::string& path, const Image& img, bool opaque = false, int levels = 256);
// Reads a PNG written by writePng (for tests and composition); empty on failure.
Image readPng(const std::string& path);

}  // namespace assetgen
