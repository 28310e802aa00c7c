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
  // d is negative inside the shape and rises to 0 at its edge, so d > -2 picks the outermost two
  // pixels for the bevel.
  fill(img, box, [=](V2 p, float d) {
    float t = std::clamp(p.y / 70.0f, 0.0f, 1.0f);
    Color col = mix(lighten(c, 0.06f), c, t);
    // A faint inner bevel keeps neighbouring cells apart.
    return d > -2.0f ? withAlpha(lighten(col, 0.18f), c.a + 0.08f) : col;
  });
  return img;
}

// Two layers give a denser tile with a second inner rim and two more cracks; any other count is
// drawn as a single layer.
Image iceTile(int layers) {
  Image img(70, 70);
  Sdf box = roundBox({35, 35}, {33.5f, 33.5f}, 8);
  float a = layers == 2 ? 0.78f : 0.55f;
  fill(img, box, [=](V2 p, float) {
    // The gradient runs diagonally: 0 at the top left corner, 70 / 140 = 0.5 in the centre, 1 at
    // the bottom right.
    float t = std::clamp((p.x + p.y) / 140.0f, 0.0f, 1.0f);
    return mix(hex(0xeafcff, a), hex(0x8fd8f5, a), t);
  });
  stroke(img, offset(box, -1.5f), 3.0f, hex(0xffffff, 0.95f));
  if (layers == 2) {
    stroke(img, offset(box, -6.5f), 2.2f, hex(0xffffff, 0.85f));
    stroke(img, offset(box, -8.5f), 1.0f, hex(0x5ab8e0, 0.7f));
  }
  Color crack = hex(0x4aa8d8, 0.75f);
  fill(img, capsule({10, 14}, {22, 26}, 0.9f), crack);
  fill(img, capsule({22, 26}, {20, 38}, 0.8f), crack);
  fill(img, capsule({22, 26}, {31, 29}, 0.7f), crack);
  fill(img, capsule({60, 56}, {48, 48}, 0.9f), crack);
  fill(img, capsule({48, 48}, {50, 38}, 0.7f), crack);
  if (layers == 2) {
    fill(img, capsule({58, 12}, {48, 22}, 0.8f), crack);
    fill(img, capsule({12, 58}, {24, 50}, 0.8f), crack);
  }
  // Cutting the glints with the box shrunk by 3 keeps them off its outer edge.
  fill(img, intersect(offset(box, -3), capsule({12, 40}, {40, 12}, 3.0f)), hex(0xffffff, 0.6f));
  fill(img, intersect(offset(box, -3), capsule({22, 48}, {48, 22}, 1.3f)), hex(0xffffff, 0.5f));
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
    // Shades by depth: light at the rim, fully dark from 9 pixels inwards, and halfway at d =
    // -4.5.
    float t = std::clamp(-d / 9.0f, 0.0f, 1.0f);
    return mix(lighten(c, 0.3f), darken(c, 0.55f), t);
  });
  // Swirl arcs.
  for (int i = 0; i < 3; ++i) {
    // The three rings shrink from 22 x 7 to 16 x 5 and 10 x 3. The box keeps only the part towards
    // the lower right for the entrance and towards the upper left for the exit.
    Sdf arc = intersect(outline(ellipse(ctr, 22.0f - i * 6, 7.0f - i * 2), 1.6f),
                        entrance ? roundBox({ctr.x + 10, ctr.y + 4}, {18, 6}, 0) : roundBox({ctr.x - 10, ctr.y - 4}, {18, 6}, 0));
    fill(img, arc, withAlpha(light, 0.9f));
  }
  // Arrow: entrance points down into the hole, exit points down out of it.
  Sdf arrow = offset(polygon({{ctr.x - 6, ctr.y - 2}, {ctr.x + 6, ctr.y - 2}, {ctr.x, ctr.y + 5}}), 1.0f);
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
  // At k = 1.6 a piece is 70 * 1.6 = 112 pixels wide, the same as the canvas used for the striped
  // goal below. Code 7 has no case of its own and falls through to that drawing.
  if (code >= 1 && code <= 6) return pieceImage(code, 0, k);
  if (code == 8) return pieceImage(1, 2, k);
  if (code == 9) return pieceImage(3, 1, k);
  // Striped pieces: a plain piece in front of both beams, so either direction counts.
  Image out(112, 112);
  // The beams come from other painters, looked up when this picture is painted, so they need to be
  // registered by then but not before addBoardArt.
  Image h = registry().paint("images/super_light_h.png"), v = registry().paint("images/super_light_s.png");
  out.drawScaled(h, 56, 56, 1.1f);
  out.drawScaled(v, 56, 56, 1.1f);
  Image piece = pieceImage(3, 0, 1.0f);
  // The stripes go on at the piece's own 70 pixels, so both are then enlarged together to 91.
  piece.draw(registry().paint("stripes3_h.png"), 0, 0);
  out.drawScaled(piece, 56, 56, 1.3f);
  return out;
}

}  // namespace

void addBoardArt(Registry& r) {
  r.put("share/candy/share/mask.png", mask);
  r.put("share/candy/share/in.png", [] { return portal(true); });
  r.put("share/candy/share/out.png", [] { return portal(false); });
  // c is captured by value because the painter runs after the loop has ended.
  for (int c = 1; c <= 9; ++c) r.put("share/candy/share/target/candy" + std::to_string(c) + ".png", [c] { return target(c); });
  r.put("tile_cell.png", [] { return cellTile(false); });
  r.put("tile_cell_alt.png", [] { return cellTile(true); });
  r.put("tile_ice1.png", [] { return iceTile(1); });
  r.put("tile_ice2.png", [] { return iceTile(2); });
}

}  // namespace assetgen
