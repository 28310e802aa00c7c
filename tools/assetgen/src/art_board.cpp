// Board furniture: cell tiles, ice, the stencil mask, portals and the goal pictures.
#include <cmath>
#include <string>

#include "art.h"

namespace assetgen {

namespace {

Image cellTile(bool alt) {
    Image img(70, 70);
    Sdf box = roundBox({35, 35}, {34, 34}, 7);
    Color c = alt ? hex(0x2b3f8e, 0.62f) : hex(0x1e2d6e, 0.62f);
    fill(img, box, [=](V2 p, float d) {
        float t = std::clamp(p.y / 70.0f, 0.0f, 1.0f);
        Color col = mix(lighten(c, 0.06f), c, t);
        // A faint inner bevel keeps neighbouring cells apart.
        return d > -2.0f ? withAlpha(lighten(col, 0.18f), c.a + 0.08f) : col;
    });
    return img;
}

// Ice lies under the piece, so most of what shows is its rim: a solid, bright block of blue with
// a frosted white bevel and corner frost reads as ice around any piece; two layers are deeper
// blue with a second rim.
Image iceTile(int layers) {
    Image img(70, 70);
    Sdf box = roundBox({35, 35}, {34, 34}, 7);
    Color light = layers == 2 ? hex(0x9adcff) : hex(0xc8f0ff),
          deep = layers == 2 ? hex(0x2a8ae0) : hex(0x5ab8f0);
    fill(img, box, [=](V2 p, float) {
        float t = std::clamp((p.x + p.y) / 140.0f, 0.0f, 1.0f);
        return mix(light, deep, t);
    });
    stroke(img, offset(box, -2.0f), 4.0f, hex(0xffffff, 0.95f));
    stroke(img, offset(box, -0.3f), 1.2f, hex(0x1a5a9a, 0.9f));
    if (layers == 2) {
        stroke(img, offset(box, -7.5f), 2.5f, hex(0xffffff, 0.9f));
        stroke(img, offset(box, -10.0f), 1.2f, hex(0x1a6ab8, 0.8f));
    }
    // Frost in the corners, where a piece leaves the ice uncovered.
    for (V2 c : {V2{6, 6}, V2{64, 6}, V2{6, 64}, V2{64, 64}})
        fill(img, intersect(box, circle(c, 9)), hex(0xffffff, 0.55f));
    Color crack = hex(0xffffff, 0.85f);
    fill(img, capsule({8, 14}, {20, 24}, 1.1f), crack);
    fill(img, capsule({20, 24}, {17, 36}, 0.9f), crack);
    fill(img, capsule({62, 56}, {50, 47}, 1.1f), crack);
    fill(img, capsule({50, 47}, {53, 36}, 0.9f), crack);
    if (layers == 2) {
        fill(img, capsule({60, 10}, {49, 20}, 1.0f), crack);
        fill(img, capsule({10, 60}, {22, 50}, 1.0f), crack);
    }
    fill(img, intersect(offset(box, -3), capsule({10, 38}, {38, 10}, 3.2f)), hex(0xffffff, 0.7f));
    return img;
}

Image portal(bool entrance) {
    Image img(68, 30);
    Color c = entrance ? hex(0x8a4cff) : hex(0xff9a1e);
    Color light = entrance ? hex(0xd8b8ff) : hex(0xffe08a);
    V2 ctr{34, 15};
    glow(img, ellipse(ctr, 29, 10), withAlpha(light, 0.7f), 5);
    fill(img, ellipse(ctr, 30, 11), darken(c, 0.5f));
    fill(img, ellipse(ctr, 28, 9.5f), [=](V2 p, float d) {
        float t = std::clamp(-d / 9.0f, 0.0f, 1.0f);
        return mix(lighten(c, 0.3f), darken(c, 0.55f), t);
    });
    // Swirl arcs.
    for (int i = 0; i < 3; ++i) {
        Sdf arc = intersect(outline(ellipse(ctr, 22.0f - i * 6, 7.0f - i * 2), 1.6f),
                            entrance ? roundBox({ctr.x + 10, ctr.y + 4}, {18, 6}, 0)
                                     : roundBox({ctr.x - 10, ctr.y - 4}, {18, 6}, 0));
        fill(img, arc, withAlpha(light, 0.9f));
    }
    // Arrow: entrance points down into the hole, exit points down out of it.
    Sdf arrow =
        offset(polygon({{ctr.x - 6, ctr.y - 2}, {ctr.x + 6, ctr.y - 2}, {ctr.x, ctr.y + 5}}), 1.0f);
    fill(img, arrow, hex(0xffffff, 0.95f));
    return img;
}

Image mask() {
    Image img(70, 70);
    img.fill(hex(0xffffff));
    return img;
}

Image target(int code) {
    const float k = 1.6f;
    if (code >= 1 && code <= 6) return pieceImage(code, 0, k);
    if (code == 8) return pieceImage(1, 2, k);
    if (code == 9) return pieceImage(3, 1, k);
    // Striped pieces: a plain piece in front of both beams, so either direction counts.
    Image out(112, 112);
    Image h = registry().paint("images/super_light_h.png"),
          v = registry().paint("images/super_light_s.png");
    out.drawScaled(h, 56, 56, 1.1f);
    out.drawScaled(v, 56, 56, 1.1f);
    Image piece = pieceImage(3, 0, 1.0f);
    piece.draw(registry().paint("stripes3_h.png"), 0, 0);
    out.drawScaled(piece, 56, 56, 1.3f);
    return out;
}

}  // namespace

void addBoardArt(Registry& r) {
    r.put("share/candy/share/mask.png", mask);
    r.put("share/candy/share/in.png", [] { return portal(true); });
    r.put("share/candy/share/out.png", [] { return portal(false); });
    for (int c = 1; c <= 9; ++c)
        r.put("share/candy/share/target/candy" + std::to_string(c) + ".png",
              [c] { return target(c); });
    r.put("tile_cell.png", [] { return cellTile(false); });
    r.put("tile_cell_alt.png", [] { return cellTile(true); });
    r.put("tile_ice1.png", [] { return iceTile(1); });
    r.put("tile_ice2.png", [] { return iceTile(2); });
}

}  // namespace assetgen
