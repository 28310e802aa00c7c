/*
 * Pixel arithmetic on float pictures whose colour channels are stored straight, not multiplied by
 * alpha. Code that composites or averages pixels therefore weights colour by alpha first and
 * divides by the summed alpha afterwards. draw and drawScaled both go through blend, which does
 * the clipping, while at checks no range. Channels stay floats until writePng rounds them to
 * bytes, and readPng turns bytes back into floats.
 */
#include "image.h"

#include <algorithm>
#include <cmath>

#include "stb_io.h"

namespace assetgen {

Color hex(uint32_t rgb, float a) {
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, a};
}

Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Color lighten(Color c, float t) {
    // White is given c's own alpha, so mix shifts the colour and leaves the opacity as it was.
    return mix(c, {1, 1, 1, c.a}, t);
}
Color darken(Color c, float t) {
    return mix(c, {0, 0, 0, c.a}, t);
}
Color withAlpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}

void Image::blend(int x, int y, Color c, float coverage) {
    // Dropping outside pixels here lets draw and drawScaled run past the edges without clipping
    // themselves.
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    float sa = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (sa <= 0.0f) return;
    Color& d = at(x, y);
    // Half-covering white over opaque black gives oa = 0.5 + 1 * 0.5 = 1 and a grey of 0.5. Over a
    // fully transparent pixel oa equals sa, so the colour of c arrives undimmed.
    float oa = sa + d.a * (1.0f - sa);
    if (oa <= 1e-6f) {
        d = {0, 0, 0, 0};
        return;
    }
    d.r = (c.r * sa + d.r * d.a * (1.0f - sa)) / oa;
    d.g = (c.g * sa + d.g * d.a * (1.0f - sa)) / oa;
    d.b = (c.b * sa + d.b * d.a * (1.0f - sa)) / oa;
    d.a = oa;
}

void Image::fill(Color c) {
    std::fill(px_.begin(), px_.end(), c);
}

void Image::draw(const Image& src, int x, int y, float opacity) {
    for (int j = 0; j < src.height(); ++j)
        for (int i = 0; i < src.width(); ++i) blend(x + i, y + j, src.at(i, j), opacity);
}

Color Image::sample(float x, float y) const {
    // Premultiplied bilinear so transparent texels don't bleed their colour.
    x -= 0.5f;
    // Texel centres lie at half coordinates: sample(0.5, 0.5) becomes (0, 0) with zero fractions
    // and returns pixel (0, 0) exactly.
    y -= 0.5f;
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    float r = 0, g = 0, b = 0, a = 0;
    for (int k = 0; k < 4; ++k) {
        int xi = x0 + (k & 1), yi = y0 + (k >> 1);
        float wgt = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy);
        // The weight of an outside neighbour is lost, not shared out, so edges fade: at x = 0 an
        // opaque picture yields alpha 0.5.
        if (xi < 0 || yi < 0 || xi >= w_ || yi >= h_ || wgt == 0.0f) continue;
        const Color& c = at(xi, yi);
        r += c.r * c.a * wgt;
        g += c.g * c.a * wgt;
        b += c.b * c.a * wgt;
        a += c.a * wgt;
    }
    if (a <= 1e-6f) return {0, 0, 0, 0};
    return {r / a, g / a, b / a, a};
}

void Image::drawScaled(const Image& src, float cx, float cy, float s, float opacity) {
    float hw = src.width() * s / 2, hh = src.height() * s / 2;
    int x0 = static_cast<int>(std::floor(cx - hw)), x1 = static_cast<int>(std::ceil(cx + hw));
    int y0 = static_cast<int>(std::floor(cy - hh)), y1 = static_cast<int>(std::ceil(cy + hh));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Maps the centre of the target pixel back into src; at s = 2 one target pixel
            // advances u by 0.5. s must not be zero.
            float u = (x + 0.5f - (cx - hw)) / s, v = (y + 0.5f - (cy - hh)) / s;
            blend(x, y, src.sample(u, v), opacity);
        }
}

Image Image::crop(int x, int y, int w, int h) const {
    // The result keeps the requested size, and parts beyond the source stay transparent.
    Image out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (x + i >= 0 && y + j >= 0 && x + i < w_ && y + j < h_)
                out.at(i, j) = at(x + i, y + j);
    return out;
}

Image Image::downscale(int f) const {
    // Integer division drops the remainder: width 101 at factor 2 gives 50 columns and ignores the
    // last one.
    Image out(w_ / f, h_ / f);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < f; ++j)
                for (int i = 0; i < f; ++i) {
                    const Color& c = at(x * f + i, y * f + j);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            // Colour is divided by summed alpha, but alpha by the block area: one opaque red texel
            // in a clear 2x2 block becomes pure red at alpha 0.25.
            out.at(x, y) = a > 0 ? Color{r / a, g / a, b / a, a / (f * f)} : Color{};
        }
    return out;
}

static uint8_t to8(float v, int levels = 256) {
    float c = std::clamp(v, 0.0f, 1.0f);
    // With 5 levels 0.3 becomes round(1.2) / 4 = 0.25, stored as 64. levels must be at least 2,
    // since 1 would divide by zero.
    if (levels < 256) c = std::round(c * (levels - 1)) / (levels - 1);
    return static_cast<uint8_t>(std::lround(c * 255.0f));
}

bool writePng(const std::string& path, const Image& img, bool opaque, int levels) {
    int comp = opaque ? 3 : 4;
    std::vector<uint8_t> bytes(static_cast<size_t>(img.width()) * img.height() * comp);
    size_t k = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            Color c = img.at(x, y);
            if (!opaque && c.a <= 0.5f / 255.0f) c = {0, 0, 0, 0};  // clean transparent texels
            bytes[k++] = to8(c.r, levels);
            bytes[k++] = to8(c.g, levels);
            bytes[k++] = to8(c.b, levels);
            if (!opaque) bytes[k++] = to8(c.a, levels);
        }
    return writePngBytes(path, img.width(), img.height(), comp, bytes.data());
}

Image readPng(const std::string& path) {
    int w = 0, h = 0;
    std::vector<uint8_t> bytes = readPngBytes(path, &w, &h);
    if (bytes.empty()) return {};
    Image img(w, h);
    // Indexing takes four bytes per pixel, whatever channel count the file was written with.
    for (int i = 0; i < w * h; ++i)
        img.at(i % w, i / w) = {bytes[i * 4] / 255.0f, bytes[i * 4 + 1] / 255.0f,
                                bytes[i * 4 + 2] / 255.0f, bytes[i * 4 + 3] / 255.0f};
    return img;
}

}  // namespace assetgen
