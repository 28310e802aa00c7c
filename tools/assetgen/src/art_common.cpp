/*
 * Holds the lookup from picture names to painters, and the scaling and label drawing that painters
 * share. Painters are stored as functions and run only when a picture is asked for, so one may
 * paint another through the registry.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "art.h"
#include "text.h"

namespace assetgen {

const Painter* Registry::find(const std::string& name, const std::string& sheet) const {
    if (!sheet.empty()) {
        auto it = painters_.find(sheet + "|" + name);
        if (it != painters_.end()) return &it->second;
    }
    auto it = painters_.find(name);
    return it == painters_.end() ? nullptr : &it->second;
}

Image Registry::paint(const std::string& name, const std::string& sheet) const {
    const Painter* p = find(name, sheet);
    // An unknown name gives a default-constructed Image, not an error.
    return p ? (*p)() : Image();
}

const Registry& registry() {
    // Built once, on the first call. The add functions must not call registry() themselves, as
    // that would re-enter this initialiser; a painter may, since it runs later.
    static const Registry r = [] {
        Registry reg;
        addPieceArt(reg);
        addBoardArt(reg);
        addUiArt(reg);
        addScreenArt(reg);
        addMapArt(reg);
        return reg;
    }();
    return r;
}

Sdf sc(Sdf s, float k) {
    if (k == 1.0f) return s;
    // The point is scaled down and the distance back up, so widths stay in pixels: with k = 2,
    // (70, 70) samples (35, 35) and a distance of 3 becomes 6.
    return [s, k](V2 p) { return s(p * (1.0f / k)) * k; };
}

void drawLabel(Image& img, const std::string& text, V2 c, float px, Color top, Color bottom,
               Color line, float lineW, float maxWidth) {
    // The CJK face has no bold weight: its strokes are thickened to match the bold Latin ones.
    bool cjk = false;
    // One such character thickens the whole label.
    for (uint32_t cp : utf8Decode(text)) cjk = cjk || cp >= 0x2e80;
    const float bolder = cjk ? px * 0.03f : 0.0f;
    int pad = static_cast<int>(lineW + std::ceil(bolder)) + 4;
    TextField tf = textField(text, px, pad);
    float s = 1.0f;
    float inner = static_cast<float>(tf.w - 2 * pad);
    // Only ever shrinks: 200 pixels into a maxWidth of 150 gives 0.75.
    if (maxWidth > 0 && inner > maxWidth) s = maxWidth / inner;
    // Centre on the cap height rather than the em box.
    Sdf shape = textShape(tf, {c.x, c.y + px * 0.06f * s}, s);
    if (bolder > 0) shape = offset(shape, bolder * s);
    float y0 = c.y - px * 0.42f * s, y1 = c.y + px * 0.42f * s;
    // Painted back to front: shadow, outline, then the face.
    glow(img, translate(offset(shape, lineW), {0, 2.0f * s}), {0, 0, 0, 0.30f}, 2.0f);
    if (lineW > 0) fill(img, offset(shape, lineW), line);
    fillVertical(img, shape, top, bottom, y0, y1);
    if (px >= 60) {
        // Large titles get a gloss band over their upper half.
        float yMid = c.y - px * 0.05f * s;
        fill(img, intersect(offset(shape, -px * 0.03f), [yMid](V2 p) { return p.y - yMid; }),
             [=](V2 p, float) {
                 // Opacity falls from 0.55 at the top to 0.1 at yMid.
                 float t = std::clamp((p.y - y0) / (yMid - y0), 0.0f, 1.0f);
                 return Color{1, 1, 1, 0.45f * (1.0f - t) + 0.1f};
             });
    }
}

}  // namespace assetgen
