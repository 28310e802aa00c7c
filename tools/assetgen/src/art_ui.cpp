// Interface frames: buttons, dialog backgrounds, icons, stars, switches, the level map's
// items. Sheets: share/images.plist ("images/..."), share/icons.plist, level.plist,
// share/stars.plist.
#include <cmath>
#include <string>

#include "art.h"
#include "text.h"

namespace assetgen {

namespace {

// A glossy pill or rounded button: darker lip below, light top band.
Image button(int W, int H, Color c, float radius) {
    // The width and height are pixel sizes, and c is the colour at the foot of the face; the lips,
    // outlines and top shade are all derived from it, so one colour recolours the whole button.
    Image img(W, H);
    // The face is held short of the image edges to leave room for the lip, which sits 4 px lower.
    // At 240 x 92 the face spans y 4 to 86, the lip 8 to 90, and the lip's 1.5 px outline ends at
    // 91.5.
    float hw = W / 2.0f - 3, hh = H / 2.0f - 5;
    V2 ctr{W / 2.0f, H / 2.0f - 1};
    Sdf lip = roundBox(ctr + V2{0, 4}, {hw, hh}, radius);
    // Layers go back to front from here: shadow, lip, face, sheen. Each covers most of the one
    // before, so moving a fill earlier hides it.
    glow(img, translate(lip, {0, 1.5f}), {0, 0, 0, 0.3f}, 2.5f);
    fill(img, offset(lip, 1.5f), darken(c, 0.6f));
    fill(img, lip, darken(c, 0.35f));
    Sdf body = roundBox(ctr, {hw, hh}, radius);
    fill(img, offset(body, 1.5f), darken(c, 0.55f));
    fillVertical(img, body, lighten(c, 0.3f), c, ctr.y - hh, ctr.y + hh);
    // Shrinking the face by 3 px keeps the sheen off the outline even at the rounded corners. The
    // band ends just above the middle: with hh 41 and a centre at y 45 it covers about y 9.3 to
    // 43.8.
    Sdf band = intersect(offset(body, -3),
                         roundBox(ctr - V2{0, hh * 0.45f}, {hw - 6, hh * 0.42f}, radius * 0.7f));
    fillVertical(img, band, hex(0xffffff, 0.55f), hex(0xffffff, 0.1f), ctr.y - hh, ctr.y);
    return img;
}

// The face is centred at size / 2 across and size / 2 - 1.5 down. Callers repeat that centre by
// hand when they add a picture (46.5 for 96, 48.5 for 100, 32.5 for 68), so a change here must be
// made there too.
Image roundButton(int size, Color c) {
    Image img(size, size);
    // The 4 px margin leaves room for the lip. At size 96 the radius is 44 and the lip is centred
    // at y 49.5, so with its outline it ends at y 95.
    float r = size / 2.0f - 4;
    V2 ctr{size / 2.0f, size / 2.0f - 1.5f};
    glow(img, circle(ctr + V2{0, 3}, r), {0, 0, 0, 0.3f}, 3);
    fill(img, circle(ctr + V2{0, 3}, r + 1.5f), darken(c, 0.6f));
    fill(img, circle(ctr + V2{0, 3}, r), darken(c, 0.35f));
    fill(img, circle(ctr, r + 1.5f), darken(c, 0.55f));
    fillVertical(img, circle(ctr, r), lighten(c, 0.3f), c, ctr.y - r, ctr.y + r);
    fillVertical(
        img, intersect(circle(ctr, r - 3), ellipse(ctr - V2{0, r * 0.45f}, r * 0.75f, r * 0.45f)),
        hex(0xffffff, 0.5f), hex(0xffffff, 0.05f), ctr.y - r, ctr.y);
    return img;
}

// Draws onto the image passed in, over what is already there, so the background has to be finished
// first. The rim colour tints both the soft shadow and the outline.
void whiteIcon(Image& img, const Sdf& s, Color rim) {
    glow(img, translate(s, {0, 1.5f}), withAlpha(rim, 0.5f), 1.5f);
    fill(img, offset(s, 1.2f), withAlpha(darken(rim, 0.2f), 0.8f));
    // The gradient runs over the full image height, not the shape's own, so a small icon shows
    // only the part of the shading that falls at its position.
    fillVertical(img, s, hex(0xffffff), hex(0xeef2ff), 0, static_cast<float>(img.height()));
}

// The disc is a little wider than the star's inner radius, so it fills the valleys and leaves only
// short teeth: for r 24 the disc is 18.72 and the valleys 17.76. The hole is cut last so that it
// goes through both.
Sdf gearShape(V2 c, float r) {
    return subtract(unite(circle(c, r * 0.78f), star(c, r, r * 0.74f, 8, 0, r * 0.08f)),
                    circle(c, r * 0.34f));
}

// s is a scale, not a radius: the note reaches about 0.6 s to each side of c, so s 42 gives a
// picture some 51 px wide.
Sdf noteShape(V2 c, float s) {
    Sdf heads = unite(ellipse(c + V2{-0.42f * s, 0.42f * s}, 0.2f * s, 0.15f * s),
                      ellipse(c + V2{0.38f * s, 0.3f * s}, 0.2f * s, 0.15f * s));
    // Each stem stands 0.17 s right of its head's centre, inside the head's 0.2 s half width, so
    // the two join without a gap. The slanted beam covers both upper ends.
    Sdf stems =
        unite(capsule(c + V2{-0.25f * s, 0.42f * s}, c + V2{-0.25f * s, -0.42f * s}, 0.055f * s),
              capsule(c + V2{0.55f * s, 0.3f * s}, c + V2{0.55f * s, -0.52f * s}, 0.055f * s));
    Sdf beam = polygon({c + V2{-0.3f * s, -0.46f * s}, c + V2{0.6f * s, -0.6f * s},
                        c + V2{0.6f * s, -0.42f * s}, c + V2{-0.3f * s, -0.28f * s}});
    return unite(unite(heads, stems), beam);
}

Sdf speakerShape(V2 c, float s) {
    // The box ends at -0.28 s and the cone starts at -0.32 s; the overlap makes them one solid
    // shape.
    Sdf body = unite(roundBox(c + V2{-0.42f * s, 0}, {0.14f * s, 0.18f * s}, 0.04f * s),
                     polygon({c + V2{-0.32f * s, -0.18f * s}, c + V2{0.02f * s, -0.44f * s},
                              c + V2{0.02f * s, 0.44f * s}, c + V2{-0.32f * s, 0.18f * s}}));
    // Each wave is a ring cut by a box that starts right of the ring's centre, which leaves only
    // an arc on the right. Without the cut the rings would run back through the cone.
    Sdf waves = unite(intersect(outline(circle(c + V2{0.05f * s, 0}, 0.25f * s), 0.08f * s),
                                roundBox(c + V2{0.4f * s, 0}, {0.3f * s, 0.5f * s}, 0)),
                      intersect(outline(circle(c + V2{0.05f * s, 0}, 0.45f * s), 0.08f * s),
                                roundBox(c + V2{0.55f * s, 0}, {0.4f * s, 0.5f * s}, 0)));
    return unite(body, waves);
}

// The strokes end s away from c on both axes, so the cross spans 2 s between end points. In
// checkShape the same s spans only 1.05 s, so sizes do not carry over between the two.
Sdf crossShape(V2 c, float s, float w) {
    return unite(capsule(c + V2{-s, -s}, c + V2{s, s}, w),
                 capsule(c + V2{-s, s}, c + V2{s, -s}, w));
}

// Both strokes share the point (-0.12 s, 0.4 s), which makes the corner of the tick; move it in
// both or the tick comes apart.
Sdf checkShape(V2 c, float s, float w) {
    return unite(capsule(c + V2{-0.5f * s, 0}, c + V2{-0.12f * s, 0.4f * s}, w),
                 capsule(c + V2{-0.12f * s, 0.4f * s}, c + V2{0.55f * s, -0.45f * s}, w));
}

// The kind picks colour and shape by text: "quit" and "settings" must match exactly, and a name
// starting with "music" gets the note. Any other string ends as a speaker, with no error for a
// misspelt one.
Image iconButton(const std::string& kind) {
    const int S = 96;
    Color c = kind == "quit" ? hex(0xf0504a) : kind == "settings" ? hex(0x4aa0f0) : hex(0x42c45a);
    bool off = kind.find("_off") != std::string::npos;
    // Grey replaces the colour before the button is painted, because the same colour also gives
    // the icon its rim further down.
    if (off) c = hex(0x9aa4b4);
    Image img = roundButton(S, c);
    V2 ctr{48, 46.5f};
    Sdf icon;
    if (kind == "quit") {
        // A hollow frame with walls 4.5 px thick (14 against 9.5), and an arrow that starts inside
        // it and leaves through the right wall at x +8, ending near x +25.
        icon = unite(
            subtract(roundBox(ctr + V2{-6, 0}, {14, 19}, 3),
                     roundBox(ctr + V2{-6, 0}, {9.5f, 14.5f}, 1)),
            unite(capsule(ctr + V2{-2, 0}, ctr + V2{20, 0}, 3.4f),
                  offset(polygon({ctr + V2{14, -9}, ctr + V2{24, 0}, ctr + V2{14, 9}}), 1.5f)));
    } else if (kind == "settings") {
        icon = gearShape(ctr, 24);
    } else if (kind.rfind("music", 0) == 0) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that takes both music_on and music_off.
        icon = noteShape(ctr, 42);
    } else {
        icon = speakerShape(ctr, 44);
    }
    whiteIcon(img, icon, darken(c, 0.5f));
    if (off) {
        // The slash comes after the icon so that it crosses over it; its white edge keeps the red
        // apart from the icon and the grey button.
        Sdf slash = capsule(ctr + V2{-22, 22}, ctr + V2{22, -22}, 4);
        fill(img, offset(slash, 2.2f), hex(0xffffff));
        fill(img, slash, hex(0xe0403a));
    }
    return img;
}

Image check(bool on) {
    Image img(44, 44);
    V2 c{22, 22};
    Color col = on ? hex(0x3cc84a) : hex(0xa0a8b8);
    if (on) {
        glossy(img, circle(c, 17), {col, 2.0f, 0.3f, 0.45f});
        whiteIcon(img, checkShape(c + V2{0, 1}, 18, 2.6f), darken(col, 0.4f));
    } else {
        // Not reached yet: an empty box to tick, nothing like a close button.
        Sdf ring = outline(circle(c, 14), 4.0f);
        fill(img, offset(ring, 1.5f), hex(0x6a4a2a, 0.5f));
        fill(img, ring, hex(0xf0d8b0));
    }
    return img;
}

// The ring round an armed booster's button (52 points: a little larger than the button).
Image boosterArmed() {
    // The picture has two pixels to a point. A booster button reduced to 88 px has an outer radius
    // of (46 + 1.5) * 0.88 = 41.8 px, so a ring at radius 45 runs just outside it.
    Image img(104, 104);
    V2 c{52, 52};
    glow(img, outline(circle(c, 45), 6), hex(0xfff07a, 0.8f), 6);
    fill(img, outline(circle(c, 45), 4.5f), hex(0xffe24a));
    return img;
}

// The badge on an armed booster: press again to put it away.
Image boosterCancel() {
    Image img(40, 40);
    V2 c{20, 20};
    glossy(img, circle(c, 16), {hex(0xf0504a), 2.0f, 0.25f, 0.5f, hex(0x8a1a1a)});
    whiteIcon(img, crossShape(c, 6.0f, 2.6f), hex(0x6a0a0a));
    return img;
}

// 88 x 44 points: a switch a finger hits.
Image toggle(bool on) {
    // The switch is laid out on a 104 x 52 grid and scaled by k. The casts drop the fraction:
    // 176.8 x 88.4 becomes 176 x 88 px, which is 88 x 44 points at two pixels to a point.
    const float k = 1.7f;
    Image img(static_cast<int>(104 * k), static_cast<int>(52 * k));
    Color c = on ? hex(0x3cc84a) : hex(0xa0a8b8);
    Sdf track = roundBox({52 * k, 26 * k}, {48 * k, 21 * k}, 21 * k);
    fill(img, offset(track, 2 * k), darken(c, 0.5f));
    // The shading goes from dark to light downwards, the reverse of the buttons, so the track
    // looks hollow and the knob raised.
    fillVertical(img, track, darken(c, 0.15f), lighten(c, 0.15f), 5 * k, 47 * k);
    // A bar for on and a ring for off, as switches show in any language.
    if (on) {
        Sdf bar = capsule({30 * k, 17 * k}, {30 * k, 35 * k}, 3.2f * k);
        fill(img, offset(bar, 1.5f * k), darken(c, 0.5f));
        fill(img, bar, hex(0xffffff));
    } else {
        Sdf ring = outline(circle({74 * k, 26 * k}, 8 * k), 3.2f * k);
        fill(img, offset(ring, 1.5f * k), darken(c, 0.5f));
        fill(img, ring, hex(0xffffff));
    }
    // The knob takes the side the mark leaves free. On, it covers grid x 61 to 95 with the bar at
    // 30; off, it covers 9 to 43 with the ring around 74.
    V2 knob{(on ? 78.0f : 26.0f) * k, 26 * k};
    glossy(img, circle(knob, 17 * k), {hex(0xfafafa), 1.8f * k, 0.35f, 0.3f});
    return img;
}

Image panel(int size, Color fillTop, Color fillBottom, Color border, float radius, float borderW) {
    Image img(size, size);
    Sdf box = roundBox({size / 2.0f, size / 2.0f}, {size / 2.0f - 3, size / 2.0f - 3}, radius);
    // The box stands 3 px inside the image and this outline grows it by 0.4 of the border width. A
    // border of 7 needs 2.8 px and fits; above 7.5 the outline would be cut by the image edge.
    fill(img, offset(box, borderW * 0.4f), darken(border, 0.3f));
    // The border colour fills the whole box, not just a ring. A fill colour with alpha below 1, as
    // the head-up panel uses, is therefore blended with the border colour beneath it.
    fill(img, box, border);
    fillVertical(img, offset(box, -borderW), fillTop, fillBottom, 0, static_cast<float>(size));
    return img;
}

// A coin seen slightly from below: its edge shows under the face as one solid band (marks on
// it read as dashes at the sizes the coin is drawn).
Image coin(int size) {
    Image img(size, size);
    float k = size / 56.0f;
    V2 c{28 * k, 26 * k};
    // The two lower discs are painted before the face, which hides all but a crescent at their
    // foot. On the 56-unit grid the dark one ends at 26 + 3.5 + 24 = 53.5, inside the image.
    fill(img, ellipse(c + V2{0, 3.5f * k}, 24 * k, 24 * k), hex(0x8a4a00));
    fill(img, ellipse(c + V2{0, 2.5f * k}, 23 * k, 23 * k), hex(0xc87810));
    glossy(img, circle(c, 23 * k), {hex(0xffc21a), 2.2f * k, 0.0f, 0.5f, hex(0xd87a00)});
    stroke(img, circle(c, 18 * k), 2.0f * k, hex(0xfff0a0, 0.9f));
    Sdf st = star(c + V2{0, 1 * k}, 10.5f * k, 4.8f * k, 5, 0, 1.2f * k);
    fill(img, offset(st, 1.2f * k), hex(0xb06a00));
    fill(img, st, hex(0xfff6c8));
    return img;
}

Image heartIcon(int size) {
    Image img(size, size);
    float k = size / 56.0f;
    // The heart is built in 56-unit coordinates and scaled as a shape, so only the outline width
    // has to be multiplied by k separately.
    glossy(img, sc(heart({28, 29}, 50), k), {hex(0xff3a5a), 2.2f * k, 0.3f, 0.6f, hex(0xb0102a)});
    return img;
}

Image clockIcon(int size) {
    Image img(size, size);
    float k = size / 48.0f;
    // The dial sits one unit below the middle of the 48-unit grid to make room for the knob on
    // top, whose upper edge is at 25 - 22 - 2.5 = 0.5.
    V2 c{24 * k, 25 * k};
    fill(img, circle(c, 21 * k), hex(0x2a3a6a));
    fillVertical(img, circle(c, 18.5f * k), hex(0xffffff), hex(0xdde6f5), 6 * k, 44 * k);
    fill(img, capsule(c, c + V2{0, -12 * k}, 2.0f * k), hex(0x2a3a6a));
    fill(img, capsule(c, c + V2{8 * k, 0}, 2.0f * k), hex(0x2a3a6a));
    fill(img, circle(c, 2.6f * k), hex(0xf0504a));
    fill(img, roundBox(c + V2{0, -22 * k}, {5 * k, 2.5f * k}, 1.5f * k), hex(0x2a3a6a));
    return img;
}

// A score goal: a bullseye (a star would read as the stars a level has earned).
Image targetIcon(int size) {
    Image img(size, size);
    float k = size / 26.0f;
    V2 c{13 * k, 13 * k};
    // The rings are full discs painted from largest to smallest; each smaller one leaves a band of
    // the one before, so the order makes the pattern.
    fill(img, circle(c, 12.5f * k), hex(0xffffff));
    fill(img, circle(c, 10 * k), hex(0xf0404a));
    fill(img, circle(c, 7 * k), hex(0xffffff));
    fill(img, circle(c, 4 * k), hex(0xf0404a));
    return img;
}

Image plusButton(int size) {
    Image img = roundButton(size, hex(0x42c45a));
    V2 c{size / 2.0f, size / 2.0f - 1.5f};
    // Arms and thickness are shares of the size, so the sign keeps its proportions: at 56 px each
    // arm ends 12.32 px from the centre.
    float s = size * 0.22f;
    whiteIcon(img,
              unite(capsule(c - V2{s, 0}, c + V2{s, 0}, size * 0.07f),
                    capsule(c - V2{0, s}, c + V2{0, s}, size * 0.07f)),
              hex(0x1a6a2a));
    return img;
}

Image closeButton() {
    Image img = roundButton(68, hex(0xf0504a));
    whiteIcon(img, crossShape({34, 32.5f}, 10, 3.6f), hex(0x7a1a1a));
    return img;
}

// The background comes in by value and the finished picture is returned, so a caller has to use
// the result. Coordinates are offsets from c, scaled by k.
Image hammerIcon(Image img, V2 c, float k) {
    Sdf handle = capsule(c + V2{-14 * k, 16 * k}, c + V2{6 * k, -4 * k}, 3.6f * k);
    fill(img, offset(handle, 1.4f * k), hex(0x4a2a10));
    fillVertical(img, handle, hex(0xe8a860), hex(0xa0602a), c.y - 6 * k, c.y + 18 * k);
    // The head turns about its own centre, so the rotation does not shift it off the handle, and
    // it is painted afterwards to cover the handle's upper end.
    Sdf head = rotateAbout(roundBox(c + V2{8 * k, -8 * k}, {15 * k, 7.5f * k}, 2.5f * k),
                           c + V2{8 * k, -8 * k}, 45);
    fill(img, offset(head, 1.4f * k), hex(0x2a3440));
    fillVertical(img, head, hex(0xf0f4fa), hex(0x8a94a6), c.y - 22 * k, c.y + 6 * k);
    return img;
}

Image shuffleIcon(Image img, V2 c, float k) {
    for (int i = 0; i < 2; ++i) {
        // The first pass makes the upper arc, with its arrowhead at the left end pointing down;
        // the second makes the lower arc, with its head at the right end pointing up. Together
        // they read as one anticlockwise turn.
        float dir = i ? 1.0f : -1.0f;
        Sdf arc = intersect(outline(circle(c, 15 * k), 5 * k),
                            roundBox(c + V2{0, dir * 9 * k}, {20 * k, 10 * k}, 0));
        V2 tip = c + V2{dir * 15 * k, dir * 2 * k};
        Sdf head =
            offset(polygon({tip + V2{-7 * k, 0}, tip + V2{7 * k, 0}, tip + V2{0, -dir * 9 * k}}),
                   1.0f * k);
        Sdf arrow = unite(arc, head);
        whiteIcon(img, arrow, hex(0x1a3a7a));
    }
    return img;
}

Image booster(const std::string& kind) {
    const int S = 100;
    // Colour and picture are chosen separately: a kind other than the three known ones gets the
    // blue button, passes both early returns and ends with the wand.
    Color c = kind == "hammer" ? hex(0xff8a1c) : kind == "fruit" ? hex(0xb24ee6) : hex(0x2f8cf2);
    Image img = roundButton(S, c);
    V2 ctr{50, 48.5f};
    if (kind == "hammer") return hammerIcon(img, ctr, 1.15f);
    if (kind == "shuffle") return shuffleIcon(img, ctr, 1.2f);
    // Fruit booster: a magic wand striping a piece (it makes a row-clearing striped piece).
    Image piece = pieceImage(3, 0, 1.0f);
    // The stripes are fetched from the registry by name, so that frame has to be registered before
    // this painter runs.
    piece.draw(registry().paint("stripes3_h.png"), 0, 0);
    // The piece goes down and left of the centre, leaving the upper right for the wand, which is
    // painted later and lies on top.
    img.drawScaled(piece, ctr.x - 8, ctr.y + 8, 0.58f);
    Sdf wand = capsule(ctr + V2{2, -2}, ctr + V2{24, -24}, 3.2f);
    fill(img, offset(wand, 1.4f), hex(0x2a1040));
    fillVertical(img, wand, hex(0x5a3a7a), hex(0x2a1a40), ctr.y - 26, ctr.y);
    Sdf tip = star(ctr + V2{24, -24}, 10, 4.2f, 5, 0, 1.0f);
    fill(img, offset(tip, 1.4f), hex(0xb06a00));
    fillVertical(img, tip, hex(0xffffff), hex(0xffe066), ctr.y - 34, ctr.y - 14);
    return img;
}

Image progressBar(bool fillBar) {
    Image img(400, 32);
    // Trough and fill share this shape and the image size, so they line up when one is laid over
    // the other. Only the trough gets an outline, which stays visible round the fill.
    Sdf bar = roundBox({200, 16}, {196, 12}, 12);
    if (!fillBar) {
        fill(img, offset(bar, 2.5f), hex(0x1a1440, 0.9f));
        fillVertical(img, bar, hex(0x2a2460), hex(0x4a4490), 4, 28);
        return img;
    }
    fillVertical(img, bar, hex(0xfff28a), hex(0xff9a1a), 4, 28);
    fill(img, intersect(bar, roundBox({200, 10}, {190, 3.5f}, 3)), hex(0xffffff, 0.55f));
    // The slanted stripes start 30 px apart, at x 6, 36 and so on up to 396. Cutting them with the
    // bar shrunk by 1 px trims those that run past its rounded ends.
    for (int i = 0; i < 14; ++i)
        fill(img,
             intersect(offset(bar, -1), capsule({i * 30.0f + 6, 30}, {i * 30.0f + 18, 2}, 4.5f)),
             hex(0xffffff, 0.16f));
    return img;
}

Image addFive() {
    Image img(96, 96);
    glossy(img, circle({48, 48}, 40), {hex(0x3ccc3a), 2.6f, 0.35f, 0.55f, hex(0x168a3a)});
    drawLabel(img, "+5", {48, 49}, 40, hex(0xffffff), hex(0xe8ffe0), hex(0x145a24), 3.0f);
    return img;
}

// Each picture comes out at 72 x 72, whichever branch makes it. The last branch takes any unknown
// kind as well as "coupon".
Image taskIcon(const std::string& kind) {
    Image img(72, 72);
    V2 c{36, 36};
    if (kind == "checkin") {
        fill(img, roundBox(c + V2{0, 3}, {27, 25}, 6), hex(0x2a3a6a));
        fillVertical(img, roundBox(c + V2{0, 3}, {25, 23}, 5), hex(0xffffff), hex(0xe4ebf7), 14,
                     60);
        fill(img, roundBox(c + V2{0, -14}, {25, 7}, 4), hex(0xf0504a));
        for (int i = 0; i < 2; ++i)
            fill(img,
                 capsule(c + V2{i ? 12.0f : -12.0f, -24}, c + V2{i ? 12.0f : -12.0f, -16}, 2.4f),
                 hex(0x2a3a6a));
        fill(img, checkShape(c + V2{0, 7}, 24, 3.2f), hex(0x3cc84a));
    } else if (kind == "share") {
        Color col = hex(0x2f8cf2);
        glossy(img, circle(c, 28), {col, 2.2f, 0.3f, 0.45f});
        // Dots and lines are joined into one shape first, so the outline runs round the whole
        // figure instead of crossing it at every joint.
        Sdf net = unite(unite(circle(c + V2{-10, 0}, 5), circle(c + V2{10, -10}, 5)),
                        circle(c + V2{10, 10}, 5));
        net = unite(net, unite(capsule(c + V2{-10, 0}, c + V2{10, -10}, 2),
                               capsule(c + V2{-10, 0}, c + V2{10, 10}, 2)));
        whiteIcon(img, net, darken(col, 0.5f));
    } else if (kind == "rate") {
        return starPicture(72, true);
    } else {
        Color col = hex(0xb24ee6);
        // The notches are circles of radius 6 centred exactly on the ticket's short sides, so half
        // of each bites into it. If the ticket's half width of 28 changes, the notch offsets must
        // follow.
        Sdf ticket = subtract(roundBox(c, {28, 18}, 4),
                              unite(circle(c + V2{-28, 0}, 6), circle(c + V2{28, 0}, 6)));
        glossy(img, ticket, {col, 2.2f, 0.3f, 0.4f});
        // Five dots, at 13 and 6.5 px above the centre, on it, and the same below, form a tear
        // line inside the ticket's half height of 18.
        for (int i = -2; i <= 2; ++i)
            fill(img, circle(c + V2{8, i * 6.5f}, 1.4f), hex(0xffffff, 0.8f));
        drawLabel(img, "%", c + V2{-6, 0}, 24, hex(0xffffff), hex(0xf0e0ff), darken(col, 0.5f),
                  1.5f);
    }
    return img;
}

// The moves badge of the head-up panel: a raised tile under the moves caption and number.
Image movesBadge() {
    Image img(112, 112);
    Sdf tile = roundBox({56, 56}, {52, 52}, 20);
    glow(img, translate(tile, {0, 3}), {0, 0, 0, 0.4f}, 4);
    fill(img, offset(tile, 2.5f), hex(0xffd86a));
    fillVertical(img, tile, hex(0x7a5ae8), hex(0x3a2a9a), 4, 108);
    fill(img, intersect(tile, roundBox({56, 20}, {46, 12}, 10)), hex(0xffffff, 0.14f));
    return img;
}

// The board's frame: a dark glass panel with a light rim and a soft outer glow (nine-slice).
Image boardFrame() {
    Image img(64, 64);
    // The box starts 3 px in and has a corner radius of 14, so the curves end 17 px from each
    // edge. Slices have to be cut at least that far in, or the corners stretch with the sides.
    Sdf box = roundBox({32, 32}, {29, 29}, 14);
    glow(img, box, hex(0x000000, 0.35f), 3);
    // This light layer fills the whole box, and the dark one above it is partly transparent, so
    // changing the rim colour also shifts the tone of the glass.
    fill(img, offset(box, 2.0f), hex(0xb8b0ff, 0.9f));
    fill(img, box, hex(0x1a1650, 0.78f));
    stroke(img, offset(box, -3.0f), 1.0f, hex(0xffffff, 0.18f));
    return img;
}

// The coin pill of the booster bar: a dark capsule; the coin and the "+" are drawn on it.
Image coinPill() {
    Image img(168, 88);
    // The corner radius equals the half height of 40, which makes the ends full half circles;
    // change both together.
    Sdf pill = roundBox({84, 44}, {80, 40}, 40);
    fill(img, offset(pill, 2.5f), hex(0xffd86a));
    fillVertical(img, pill, hex(0x2a2070), hex(0x140f45), 4, 84);
    fill(img, intersect(pill, roundBox({84, 18}, {66, 10}, 10)), hex(0xffffff, 0.1f));
    return img;
}

// The price badge under a booster: a small coin and a dark pill for the number.
Image priceBadge() {
    Image img(72, 32);
    Sdf pill = roundBox({38, 16}, {32, 13}, 13);
    fill(img, offset(pill, 2.0f), hex(0xffd86a));
    fill(img, pill, hex(0x1e1650));
    // The coin is painted at 56 px and reduced to about 29, so it has the same detail as the large
    // one. It overlaps the pill's left end, leaving the rest for the number.
    img.drawScaled(coin(56), 14, 16, 0.52f);
    return img;
}

Image goalTick() {
    Image img(44, 44);
    V2 c{22, 22};
    glossy(img, circle(c, 18), {hex(0x3cc84a), 2.2f, 0.3f, 0.5f, hex(0x168a3a)});
    whiteIcon(img, checkShape(c + V2{0, 1}, 20, 3.0f), hex(0x0e5a20));
    return img;
}

Image plusBadge() {
    Image img(40, 40);
    V2 c{20, 20};
    glossy(img, circle(c, 17), {hex(0x42c45a), 2.0f, 0.25f, 0.5f, hex(0x168a3a)});
    whiteIcon(
        img,
        unite(capsule(c - V2{8, 0}, c + V2{8, 0}, 2.8f), capsule(c - V2{0, 8}, c + V2{0, 8}, 2.8f)),
        hex(0x0e5a20));
    return img;
}

// A double-headed arrow under the two pieces of a swap tip.
Image swapArrows() {
    Image img(64, 22);
    // The arrow is symmetric about x 32: matching points add up to 64 (14 and 50, 2 and 62, 16 and
    // 48). Keep that sum when moving one.
    Sdf shaft = capsule({14, 11}, {50, 11}, 3);
    Sdf heads = unite(offset(polygon({{2, 11}, {16, 2}, {16, 20}}), 1.0f),
                      offset(polygon({{62, 11}, {48, 2}, {48, 20}}), 1.0f));
    Sdf a = unite(shaft, heads);
    fill(img, offset(a, 2.0f), hex(0x6a3410));
    fillVertical(img, a, hex(0xffffff), hex(0xffd27a), 2, 20);
    return img;
}

// Button pictures of the booster bar at exactly their size on screen (44 points), so the
// button's nine-slice background is never stretched out of round.
Image barButton(const Image& art) {
    Image out(88, 88);
    // The scale comes from the width alone, so the art must be square and not empty to fill the 88
    // px picture; art of 100 px is drawn at 0.88.
    out.drawScaled(art, 44, 44, 88.0f / static_cast<float>(art.width()));
    return out;
}

// The settings button of the booster bar, in the boosters' round shape.
Image settingsButton() {
    Image img = roundButton(100, hex(0x6a7ad8));
    whiteIcon(img, gearShape({50, 48.5f}, 24), hex(0x2a3070));
    return img;
}

}  // namespace

// Lit and unlit stars use the same shape and grid, so one can replace the other on screen without
// a jump.
Image starPicture(int size, bool lit) {
    Image img(size, size);
    float k = size / 64.0f;
    V2 c{32 * k, 33 * k};
    Sdf s = star(c, 29 * k, 14 * k, 5, 0, 4 * k);
    if (lit) {
        glow(img, s, hex(0xfff2a0, 0.6f), 4 * k);
        glossy(img, s, {hex(0xffd21f), 2.4f * k, 0.3f, 0.6f, hex(0xe8890a)});
    } else {
        fill(img, offset(s, 2.4f * k), hex(0x3a3a5a, 0.8f));
        fillVertical(img, s, hex(0x8a8fb0), hex(0x5a5f80), 4 * k, 60 * k);
        fill(img, intersect(offset(s, -5 * k), ellipse(c - V2{0, 8 * k}, 14 * k, 7 * k)),
             hex(0xffffff, 0.15f));
    }
    return img;
}

// These numbers are matched again in kindBadge, which picks the inner picture; a new kind needs a
// case in both, or it falls to the defaults there and here.
Color kindColour(int kind) {
    switch (kind) {
        case 1:
            return hex(0x2f8cf2);
        case 2:
            return hex(0x2ec4e8);
        case 3:
            return hex(0x3ccc3a);
        case 4:
            return hex(0xff8a1c);
        case 5:
            return hex(0xf0508a);
        default:
            return hex(0xb24ee6);
    }
}

Image kindBadge(int kind, int size) {
    Image img(size, size);
    float k = size / 40.0f;
    V2 c{20 * k, 20 * k};
    fill(img, circle(c, 18 * k), hex(0xffffff));
    fill(img, circle(c, 15.5f * k), kindColour(kind));
    Image inner;
    switch (kind) {
        case 1:
            // The cast drops the fraction, for instance 23.4 to 23 at badge size 36. The final
            // scaling uses the real width, so the icon still ends at 21.6 px.
            inner = targetIcon(static_cast<int>(26 * k));
            break;
        case 2:
            inner = registry().paint("tile_ice2.png");
            break;
        case 3:
            inner = pieceImage(11, 0);
            break;
        case 4:
            inner = clockIcon(static_cast<int>(26 * k));
            break;
        case 5:
            inner = pieceImage(3, 0);
            break;
        default:
            inner = pieceImage(1, 2);
            break;
    }
    // Dividing by the picture's own width brings sources of different sizes to one width: at size
    // 40, 24 px for the two round icons and 26.4 px for the rest. The lower bound of 1 avoids a
    // division by zero on an empty picture.
    img.drawScaled(inner, c.x, c.y,
                   24 * k / static_cast<float>(std::max(1, inner.width())) *
                       (kind == 1 || kind == 4 ? 1.0f : 1.1f));
    return img;
}

// Pairs each frame name with a function that paints it. The lambdas capture nothing, so they do
// not depend on anything local to this call and can run after it returns.
void addUiArt(Registry& r) {
    r.put("images/dxx1.png", [] { return starPicture(64, false); });
    r.put("images/dxx2.png", [] { return starPicture(64, true); });
    r.put("images/icon_check_on.png", [] { return check(true); });
    r.put("images/icon_check_off.png", [] { return check(false); });
    r.put("images/btn_notify_on.png", [] { return toggle(true); });
    r.put("images/btn_notify_off.png", [] { return toggle(false); });
    r.put("images/bg_user_guide.png",
          [] { return panel(84, hex(0xfffaf0), hex(0xffeacc), hex(0xff9a3a), 22, 5); });
    // The frame of a text box: a white field with the cards' warm rim.
    r.put("images/input_bg.png",
          [] { return panel(64, hex(0xffffff), hex(0xfffaf2), hex(0xe0a060), 14, 3); });
    r.put("images/white.png", [] {
        Image i(16, 16);
        i.fill(hex(0xffffff));
        return i;
    });
    r.put("images/dialog_bg.png",
          [] { return panel(128, hex(0xfff8ec), hex(0xffe2b8), hex(0xe07a2a), 32, 7); });
    r.put("images/panel.png",
          [] { return panel(80, hex(0xfff0d8), hex(0xf8dcb4), hex(0xe8b888), 18, 3); });
    r.put("images/hud_panel.png", [] {
        return panel(80, hex(0x3a3a8a, 0.85f), hex(0x26266a, 0.85f), hex(0x8a8ae8), 20, 3);
    });
    r.put("images/btn_green.png", [] { return button(240, 92, hex(0x42c45a), 30); });
    r.put("images/btn_orange.png", [] { return button(240, 92, hex(0xff9a1c), 30); });
    r.put("images/btn_blue.png", [] { return button(240, 92, hex(0x3a9af0), 30); });
    r.put("images/btn_red.png", [] { return button(240, 92, hex(0xf0504a), 30); });
    r.put("images/btn_purple.png", [] { return button(240, 92, hex(0xa24ee6), 30); });
    r.put("images/btn_close.png", closeButton);
    r.put("images/btn_plus.png", [] { return plusButton(56); });
    r.put("images/btn_settings.png", [] { return barButton(settingsButton()); });
    r.put("images/icon_coin.png", [] { return coin(56); });
    r.put("images/icon_heart.png", [] { return heartIcon(56); });
    r.put("images/icon_star.png", [] { return starPicture(48, true); });
    r.put("images/icon_clock.png", [] { return clockIcon(48); });
    r.put("images/icon_add_five.png", addFive);
    r.put("images/prop_hammer.png", [] { return barButton(booster("hammer")); });
    r.put("images/prop_fruit.png", [] { return barButton(booster("fruit")); });
    r.put("images/prop_shuffle.png", [] { return barButton(booster("shuffle")); });
    r.put("images/progress_bg.png", [] { return progressBar(false); });
    r.put("images/progress_fill.png", [] { return progressBar(true); });
    r.put("images/star_marker.png", [] { return starPicture(36, true); });
    r.put("images/star_marker_off.png", [] { return starPicture(36, false); });
    r.put("images/moves_badge.png", movesBadge);
    r.put("images/board_frame.png", boardFrame);
    r.put("images/coin_pill.png", coinPill);
    r.put("images/price_badge.png", priceBadge);
    r.put("images/goal_tick.png", goalTick);
    r.put("images/plus_badge.png", plusBadge);
    r.put("images/booster_armed.png", boosterArmed);
    // The daily tasks' day cards: a day to come, today, today once claimed.
    r.put("images/day_card.png",
          [] { return panel(64, hex(0xfff6e6), hex(0xf6e0c0), hex(0xe0b080), 14, 3); });
    r.put("images/day_card_today.png",
          [] { return panel(64, hex(0xfff2a8), hex(0xffc850), hex(0xff7a1a), 14, 5); });
    r.put("images/day_card_claimed.png",
          [] { return panel(64, hex(0xe0fad8), hex(0xa8e8a0), hex(0x30a840), 14, 5); });
    r.put("images/booster_cancel.png", boosterCancel);
    r.put("images/swap_arrows.png", swapArrows);
    r.put("images/booster_locked.png", [] { return barButton(levelLocked()); });
    r.put("images/icon_checkin.png", [] { return taskIcon("checkin"); });
    r.put("images/icon_share.png", [] { return taskIcon("share"); });
    r.put("images/icon_rate.png", [] { return taskIcon("rate"); });
    r.put("images/icon_coupon.png", [] { return taskIcon("coupon"); });

    // From here the names have no "images/" prefix. The string handed to iconButton selects the
    // drawing, so it has to change together with the tests there.
    r.put("icon_quit.png", [] { return iconButton("quit"); });
    r.put("icon_settings.png", [] { return iconButton("settings"); });
    r.put("icon_music_on.png", [] { return iconButton("music_on"); });
    r.put("icon_music_off.png", [] { return iconButton("music_off"); });
    r.put("icon_sound_on.png", [] { return iconButton("sound_on"); });
    r.put("icon_sound_off.png", [] { return iconButton("sound_off"); });
}

}  // namespace assetgen
