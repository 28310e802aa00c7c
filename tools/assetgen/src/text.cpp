/*
 * Loads TrueType faces, turns characters into distance fields and merges a line of them into one
 * field that the brushes can paint. textField decodes the string, lets Fonts::pick choose a face
 * for each character and places the glyph fields along a moving pen; textShape then wraps the
 * result as an Sdf. The faces are loaded once, on the first Fonts::get, and shared from then on.
 * Text layout reads the bold face's metrics whatever style is asked for, so that face must have
 * loaded.
 */
#include "text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <stb_truetype.h>

namespace assetgen {

// The lead byte gives the sequence length and each following byte adds six bits. E4 BD A0 gives 4,
// then 0x13D, then 0x4F60. Input is expected to be well-formed UTF-8, since the bytes are not
// validated.
std::vector<uint32_t> utf8Decode(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0;
        int n = 0;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c >> 5) == 6) {
            cp = c & 0x1f;
            n = 2;
        } else if ((c >> 4) == 14) {
            cp = c & 0x0f;
            n = 3;
        } else {
            cp = c & 0x07;
            n = 4;
        }
        // The size check keeps a sequence cut off at the end of the string from reading past it.
        for (int k = 1; k < n && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
        out.push_back(cp);
        i += static_cast<size_t>(n);
    }
    return out;
}

// The reverse of utf8Decode: 0x4F60 becomes E4 BD A0. The value is not checked, so pass a valid
// code point.
std::string utf8Encode(uint32_t cp) {
    std::string s;
    if (cp < 0x80)
        s += static_cast<char>(cp);
    else if (cp < 0x800) {
        s += static_cast<char>(0xc0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xe0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        s += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        s += static_cast<char>(0xf0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        s += static_cast<char>(0x80 | (cp & 0x3f));
    }
    return s;
}

static stbtt_fontinfo* info(void* p) {
    return static_cast<stbtt_fontinfo*>(p);
}

// Returns null if the file cannot be opened, has no face at that index or is rejected by
// stb_truetype.
std::shared_ptr<FontFace> FontFace::load(const std::string& path, int index) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return nullptr;
    std::shared_ptr<FontFace> face(new FontFace());
    // stb_truetype keeps a pointer into this buffer instead of copying it, so data_ must stay
    // unchanged for as long as info_ is used.
    face->data_.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    int off = stbtt_GetFontOffsetForIndex(face->data_.data(), index);
    if (off < 0) return nullptr;
    auto* fi = new stbtt_fontinfo();
    if (!stbtt_InitFont(fi, face->data_.data(), off)) {
        delete fi;
        return nullptr;
    }
    face->info_ = fi;
    // Without a slash find_last_of returns npos, and adding 1 wraps to 0, so the whole path
    // becomes the name.
    face->name_ = path.substr(path.find_last_of('/') + 1);
    return face;
}

FontFace::~FontFace() {
    // info_ is still null when load gave up early, and deleting null does nothing.
    delete info(info_);
}

bool FontFace::hasGlyph(uint32_t cp) const {
    // Index 0 is the font's missing-glyph entry.
    return stbtt_FindGlyphIndex(info(info_), static_cast<int>(cp)) != 0;
}
float FontFace::scaleForPixelHeight(float px) const {
    return stbtt_ScaleForPixelHeight(info(info_), px);
}
void FontFace::vMetrics(int* a, int* d, int* g) const {
    stbtt_GetFontVMetrics(info(info_), a, d, g);
}
void FontFace::hMetrics(uint32_t cp, int* adv, int* lsb) const {
    stbtt_GetCodepointHMetrics(info(info_), static_cast<int>(cp), adv, lsb);
}
int FontFace::kern(uint32_t a, uint32_t b) const {
    return stbtt_GetCodepointKernAdvance(info(info_), static_cast<int>(a), static_cast<int>(b));
}

// stb marks the edge as 180 with larger bytes inside; this converts back to pixels with negative
// inside. With pad 6 a pixel is 30 units, so byte 150 is 1 px outside, byte 0 is 6 px outside and
// byte 255 is 2.5 px inside, the deepest value possible. pad must be positive.
FontFace::Field FontFace::glyphField(uint32_t cp, float scale, int pad) const {
    Field out;
    const float distScale = 180.0f / pad;  // byte units per pixel of distance
    int w = 0, h = 0, xo = 0, yo = 0;
    unsigned char* bm = stbtt_GetCodepointSDF(info(info_), scale, static_cast<int>(cp), pad, 180,
                                              distScale, &w, &h, &xo, &yo);
    // A glyph with no outline, such as a space, gives an empty field; textField still advances the
    // pen for it.
    if (!bm) return out;
    out.w = w;
    out.h = h;
    out.x0 = xo;
    out.y0 = yo;
    out.d.resize(static_cast<size_t>(w) * h);
    for (int i = 0; i < w * h; ++i) out.d[static_cast<size_t>(i)] = (180.0f - bm[i]) / distScale;
    stbtt_FreeSDF(bm, nullptr);
    return out;
}

const Fonts& Fonts::get() {
    static const Fonts fonts = [] {
        Fonts f;
        f.bold = FontFace::load(ASSETGEN_FONT_LATIN_BOLD);
        f.regular = FontFace::load(ASSETGEN_FONT_LATIN);
        f.cjk = FontFace::load(ASSETGEN_FONT_CJK, 0);
        // A missing face is only reported, and its pointer stays null in the returned set.
        if (!f.bold || !f.regular || !f.cjk)
            std::fprintf(stderr, "assetgen: a TrueType font is missing\n");
        return f;
    }();
    return fonts;
}

const FontFace* Fonts::pick(uint32_t cp, bool boldLatin) const {
    const FontFace* latin = boldLatin ? bold.get() : regular.get();
    // CJK punctuation and ideographs come from the CJK face even when the Latin face has them,
    // so a Chinese line keeps one consistent look.
    bool cjkRange =
        cp >= 0x2e80 || (cp >= 0x3000 && cp <= 0x303f) || (cp >= 0xff00 && cp <= 0xffef);
    if (!cjkRange && latin && latin->hasGlyph(cp)) return latin;
    if (cjk && cjk->hasGlyph(cp)) return cjk.get();
    // No face has the character, so the Latin one draws its missing-glyph shape. This is null if
    // that face did not load.
    return latin;
}

// Blends the four nearest values. They belong to pixel centres, hence the half pixel shift: (0.5,
// 0.5) returns exactly d[0]. floor is needed because a plain cast would round -0.3 up to 0.
float TextField::sample(float x, float y) const {
    x -= 0.5f;
    y -= 0.5f;
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    auto at = [&](int i, int j) {
        // Points beyond the field count as far outside, so nothing is painted there.
        if (i < 0 || j < 0 || i >= w || j >= h) return 1e3f;
        return d[static_cast<size_t>(j) * w + i];
    };
    float a = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx;
    float b = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx;
    return a * (1 - fy) + b * fy;
}

TextField textField(const std::string& utf8, float px, int pad, bool bold) {
    const Fonts& fonts = Fonts::get();
    auto cps = utf8Decode(utf8);
    struct Placed {
        FontFace::Field f;
        float x;
    };
    std::vector<Placed> glyphs;
    float pen = 0;
    int asc = 0, desc = 0, gap = 0;
    // Height and baseline come from the bold face alone, so they do not change with the characters
    // or the chosen style.
    fonts.bold->vMetrics(&asc, &desc, &gap);
    float baseScale = fonts.bold->scaleForPixelHeight(px);
    float ascent = asc * baseScale, descent = -desc * baseScale;
    for (size_t i = 0; i < cps.size(); ++i) {
        const FontFace* face = fonts.pick(cps[i], bold);
        float sc = face->scaleForPixelHeight(px);
        if (face == fonts.cjk.get()) sc *= 1.05f;
        int adv = 0, lsb = 0;
        face->hMetrics(cps[i], &adv, &lsb);
        glyphs.push_back({face->glyphField(cps[i], sc, pad), pen});
        pen += adv * sc;
        // Kerning is looked up in one face's tables, so it applies only when both neighbours use
        // the same face.
        if (i + 1 < cps.size() && face == fonts.pick(cps[i + 1], bold))
            pen += face->kern(cps[i], cps[i + 1]) * sc;
    }
    TextField t;
    t.w = static_cast<int>(std::ceil(pen)) + 2 * pad;
    t.h = static_cast<int>(std::ceil(ascent + descent)) + 2 * pad;
    // pad is also the largest distance glyphField can return, so the background joins the glyph
    // margins without a step.
    t.d.assign(static_cast<size_t>(t.w) * t.h, static_cast<float>(pad));
    float baseline = pad + ascent;
    for (const auto& g : glyphs) {
        // Glyphs land on whole pixels, but the pen keeps its fraction, so rounding errors do not
        // add up along the line.
        int ox = static_cast<int>(std::lround(pad + g.x)) + g.f.x0;
        int oy = static_cast<int>(std::lround(baseline)) + g.f.y0;
        for (int j = 0; j < g.f.h; ++j)
            for (int i = 0; i < g.f.w; ++i) {
                int x = ox + i, y = oy + j;
                if (x < 0 || y < 0 || x >= t.w || y >= t.h) continue;
                float& dst = t.d[static_cast<size_t>(y) * t.w + x];
                // The minimum joins glyphs whose margins overlap; plain copying would let one
                // margin erase its neighbour's edge.
                dst = std::min(dst, g.f.d[static_cast<size_t>(j) * g.f.w + i]);
            }
    }
    return t;
}

Sdf textShape(const TextField& t, V2 c, float scale) {
    // The closure owns a copy, so t may go away, and copies of the Sdf share that one field.
    auto tf = std::make_shared<TextField>(t);
    return [tf, c, scale](V2 p) {
        // Maps the point back into the field so that the field's middle lands on c. The sampled
        // distance is scaled up again to stay in picture pixels.
        float x = (p.x - c.x) / scale + tf->w / 2.0f, y = (p.y - c.y) / scale + tf->h / 2.0f;
        return tf->sample(x, y) * scale;
    };
}

}  // namespace assetgen
