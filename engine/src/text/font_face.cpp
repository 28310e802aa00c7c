/*
 * Loads TrueType fonts through stb_truetype, measures their characters and draws them into
 * coverage buffers. Faces live in one process-wide map, so a file is read once and then shared
 * until the map is purged. Lookups by name, and the built-in Latin and CJK faces, all end in
 * load(), which resolves the path, checks the map and parses the file. The measuring and drawing
 * methods then work on the parsed face, turning font units into pixels for the size they are
 * given.
 */
#include "engine/text/font_face.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/base/log.h"
#include "engine/io/file_utils.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace engine {

struct FontFace::Impl {
    std::vector<uint8_t> data;  // stb_truetype reads the file in place
    // After stbtt_InitFont this points into data, so data must not be resized or replaced while
    // the face is in use.
    stbtt_fontinfo info{};
    // Pixels per font unit, with pixelSize taken as the em height: with 2048 units per em, 32
    // pixels give 1/64, so an advance of 1024 units becomes 16 pixels.
    float unitsToPixels(float pixelSize) const {
        return stbtt_ScaleForMappingEmToPixels(&info, pixelSize);
    }
};

namespace {

constexpr const char* kTag = "Font";
constexpr const char* kLatinAsset = "fonts/DejaVuSans.ttf";
constexpr const char* kLatinSystem = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kCjkAsset = "fonts/wqy-microhei.ttc";
constexpr const char* kCjkSystem = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// The map is allocated once and never deleted, so no destructor runs on it at exit and other
// static objects can still reach it while they shut down.
std::map<std::string, RefPtr<FontFace>>& faces() {
    static auto* m = new std::map<std::string, RefPtr<FontFace>>();
    return *m;
}

bool looksLikeFontFile(const std::string& name) {
    auto ends = [&](const char* ext) {
        std::string e(ext);
        if (name.size() < e.size()) return false;
        std::string tail = name.substr(name.size() - e.size());
        // Lower-casing makes "A.TTF" match as well. The unsigned char parameter matters because
        // std::tolower is undefined for negative values.
        std::transform(tail.begin(), tail.end(), tail.begin(),
                       [](unsigned char ch) { return char(std::tolower(ch)); });
        return tail == e;
    };
    return ends(".ttf") || ends(".ttc") || ends(".otf");
}

// The asset, or the system copy when the asset tree does not carry it; logs once when neither.
RefPtr<FontFace> bundled(const char* asset, const char* system, int index) {
    FileUtils& files = FileUtils::getInstance();
    std::string path = files.fullPathForFilename(asset);
    if (path.empty()) path = files.fullPathForFilename(system);
    if (path.empty()) {
        static std::set<std::string> reported;
        if (reported.insert(asset).second) ELOGE(kTag, "%s: not found (nor %s)", asset, system);
        return {};
    }
    return FontFace::load(path, index);
}

}  // namespace

FontFace::FontFace() : impl_(std::make_unique<Impl>()) {}
FontFace::~FontFace() = default;

RefPtr<FontFace> FontFace::load(const std::string& file, int index) {
    std::string path = FileUtils::getInstance().fullPathForFilename(file);
    if (path.empty()) {
        ELOGE(kTag, "%s: not found", file.c_str());
        return {};
    }
    // The key uses the resolved path, so different names for one file share a face, while the
    // index keeps the faces of a collection apart, as in "x.ttc#0" and "x.ttc#1".
    std::string key = path + "#" + std::to_string(index);
    auto& cache = faces();
    auto hit = cache.find(key);
    if (hit != cache.end()) return hit->second;

    RefPtr<FontFace> face(new FontFace());
    face->path_ = path;
    if (!FileUtils::getInstance().getDataFromFile(path, face->impl_->data) ||
        face->impl_->data.empty()) {
        ELOGE(kTag, "%s: cannot be read", file.c_str());
        return {};
    }
    const unsigned char* bytes = face->impl_->data.data();
    // The offset is negative when the file has no face with this index; a plain font file has only
    // index 0.
    int offset = stbtt_GetFontOffsetForIndex(bytes, index);
    if (offset < 0 || !stbtt_InitFont(&face->impl_->info, bytes, offset)) {
        ELOGE(kTag, "%s: face %d is not a TrueType font", file.c_str(), index);
        return {};
    }
    // Stored only after parsing succeeds, so a failed load is not remembered and the next call
    // tries again.
    cache[key] = face;
    return face;
}

RefPtr<FontFace> FontFace::forName(const std::string& fontName) {
    // A font file of the resources, named directly or through the file-name lookup ("Arial" may
    // be mapped to a bundled face there).
    std::string path =
        fontName.empty() ? std::string() : FileUtils::getInstance().fullPathForFilename(fontName);
    // The extension is checked on the resolved path, not on the given name, so a plain name that
    // maps to a font file passes. A file that then fails to load falls through to the Latin face.
    if (!path.empty() && looksLikeFontFile(path)) {
        if (RefPtr<FontFace> f = load(path)) return f;
    }
    return latin();
}

RefPtr<FontFace> FontFace::latin() {
    return bundled(kLatinAsset, kLatinSystem, 0);
}
RefPtr<FontFace> FontFace::cjk() {
    return bundled(kCjkAsset, kCjkSystem, 0);
}

void FontFace::purgeCachedData() {
    // Drops only the map's references. A face still held elsewhere stays alive, and a later load()
    // of the same file creates a second one.
    faces().clear();
}

bool FontFace::hasGlyph(char32_t c) const {
    // Index 0 is the font's "missing glyph", so it means the character is not covered.
    return stbtt_FindGlyphIndex(&impl_->info, int(c)) != 0;
}

// The descent comes back negative, as it lies below the baseline, so a line's height is ascent -
// descent + lineGap.
FontFace::VMetrics FontFace::verticalMetrics(float pixelSize) const {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
    float s = impl_->unitsToPixels(pixelSize);
    return {float(ascent) * s, float(descent) * s, float(gap) * s};
}

// Kerning is not included, and a character the font lacks gets the advance of the missing glyph.
float FontFace::advance(char32_t c, float pixelSize) const {
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&impl_->info, int(c), &adv, &lsb);
    return float(adv) * impl_->unitsToPixels(pixelSize);
}

float FontFace::kerning(char32_t a, char32_t b, float pixelSize) const {
    return float(stbtt_GetCodepointKernAdvance(&impl_->info, int(a), int(b))) *
           impl_->unitsToPixels(pixelSize);
}

void FontFace::renderGlyph(char32_t c, float pixelSize, float penX, float baselineY,
                           std::vector<uint8_t>& coverage, int width, int height) const {
    // The glyph box is computed in int: a huge size would overflow it and the cell.
    if (!(pixelSize > 0 && pixelSize <= kMaxGlyphPixels)) return;
    int glyph = stbtt_FindGlyphIndex(&impl_->info, int(c));
    // A font without a space glyph draws nothing for it; other uncovered characters go on to draw
    // the missing glyph.
    if (glyph == 0 && c == U' ') return;
    float s = impl_->unitsToPixels(pixelSize);
    // The pen is split into a whole pixel and a fraction: 10.25 gives 10 and 0.25. Using floor
    // keeps the fraction in 0..1 for negative positions too, so -0.25 gives -1 and 0.75.
    float baseX = std::floor(penX), baseY = std::floor(baselineY);
    float shiftX = penX - baseX, shiftY = baselineY - baseY;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The box is relative to the pen with y growing downwards, so y0 is negative for a glyph that
    // rises above the baseline.
    stbtt_GetGlyphBitmapBoxSubpixel(&impl_->info, glyph, s, s, shiftX, shiftY, &x0, &y0, &x1, &y1);
    int gw = x1 - x0, gh = y1 - y0;
    if (gw <= 0 || gh <= 0) return;
    std::vector<uint8_t> cell(size_t(gw) * gh);
    stbtt_MakeGlyphBitmapSubpixel(&impl_->info, cell.data(), gw, gh, gw, s, s, shiftX, shiftY,
                                  glyph);
    int left = int(baseX) + x0, top = int(baseY) + y0;
    for (int y = 0; y < gh; ++y) {
        int ty = top + y;
        // Clipping is done per pixel, so a glyph partly outside the buffer still shows the part
        // that fits.
        if (ty < 0 || ty >= height) continue;
        for (int x = 0; x < gw; ++x) {
            int tx = left + x;
            if (tx < 0 || tx >= width) continue;
            uint8_t& dst = coverage[size_t(ty) * width + tx];
            // Neighbouring glyph boxes may overlap; keeping the larger value stops the empty
            // margin of one from erasing the edge of another.
            dst = std::max(dst, cell[size_t(y) * gw + x]);
        }
    }
}

}  // namespace engine
