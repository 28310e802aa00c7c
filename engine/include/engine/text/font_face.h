#pragma once
// A TrueType face (a .ttf, or one face of a .ttc collection) read once and kept for the process:
// glyph presence, metrics and coverage rendering for the system-font label. Sizes are in pixels
// of the em square.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ref.h"

namespace engine {

class FontFace : public Ref {
public:
    // The face `index` of a font file found through FileUtils (or an absolute path); loaded once.
    // Empty, with one log line, when the file is missing or not a font.
    static RefPtr<FontFace> load(const std::string& file, int index = 0);
    // The face for a label's font name: a font file the resources hold under that name (directly
    // or through the file-name lookup), else the bundled Latin face ("Arial", "Helvetica", "" and
    // every other name).
    static RefPtr<FontFace> forName(const std::string& fontName);
    // The bundled Latin face: "fonts/DejaVuSans.ttf", else the system's DejaVu Sans.
    static RefPtr<FontFace> latin();
    // The bundled CJK face for characters the chosen face lacks: "fonts/wqy-microhei.ttc", else
    // the system's WenQuanYi Micro Hei.
    static RefPtr<FontFace> cjk();
    static void purgeCachedData();

    ~FontFace() override;
    const std::string& getPath() const { return path_; }
    bool hasGlyph(char32_t c) const;

    struct VMetrics {
        float ascent = 0, descent = 0, lineGap = 0;  // pixels; descent is negative
    };
    VMetrics verticalMetrics(float pixelSize) const;
    // Pen advance of c, and the kerning between a and b, in pixels.
    float advance(char32_t c, float pixelSize) const;
    float kerning(char32_t a, char32_t b, float pixelSize) const;
    static constexpr float kMaxGlyphPixels = 4096;
    // Adds the coverage of c, pen at (penX, baselineY) (pixels, y down), into an 8-bit buffer of
    // width x height, keeping the larger coverage where glyphs overlap; clipped to the buffer.
    // Draws nothing for a size that is not finite, not positive or above kMaxGlyphPixels.
    void renderGlyph(char32_t c, float pixelSize, float penX, float baselineY,
                     std::vector<uint8_t>& coverage, int width, int height) const;

private:
    FontFace();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
};

}  // namespace engine
