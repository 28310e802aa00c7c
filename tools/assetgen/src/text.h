// TrueType access for the painters and the font baker: glyph distance fields through
// stb_truetype, with a fallback chain (Latin face first, then the CJK face).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sdf.h"

namespace assetgen {

std::vector<uint32_t> utf8Decode(const std::string& s);
std::string utf8Encode(uint32_t cp);

class FontFace {
public:
    // index selects a face inside a TrueType collection (.ttc).
    static std::shared_ptr<FontFace> load(const std::string& path, int index = 0);
    ~FontFace();

    bool hasGlyph(uint32_t cp) const;
    float scaleForPixelHeight(float px) const;
    void vMetrics(int* ascent, int* descent, int* lineGap) const;
    void hMetrics(uint32_t cp, int* advance, int* leftBearing) const;
    int kern(uint32_t a, uint32_t b) const;
    std::string name() const { return name_; }

    // Distance field of one glyph in pixels (positive outside), with `pad` pixels of margin.
    // x0, y0: offset of the field's top-left from the pen position on the baseline.
    struct Field {
        int w = 0, h = 0, x0 = 0, y0 = 0;
        std::vector<float> d;
    };
    Field glyphField(uint32_t cp, float scale, int pad) const;

private:
    FontFace() = default;
    std::vector<unsigned char> data_;
    void* info_ = nullptr;  // stbtt_fontinfo
    std::string name_;
};

// The faces every painter shares: bold Latin, regular Latin and the CJK face.
struct Fonts {
    std::shared_ptr<FontFace> bold, regular, cjk;
    static const Fonts& get();
    const FontFace* pick(uint32_t cp, bool boldLatin = true) const;
};

// A whole line of text as a distance field, for painting titles and labels into pictures.
struct TextField {
    int w = 0, h = 0;
    std::vector<float> d;
    float sample(float x, float y) const;
};
TextField textField(const std::string& utf8, float pxHeight, int pad, bool bold = true);
// The text's shape centred at c, scaled to fit maxWidth when given.
Sdf textShape(const TextField& t, V2 c, float scale = 1.0f);

}  // namespace assetgen
