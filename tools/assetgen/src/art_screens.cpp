// Whole pictures read as files: banners, result ribbons, logos, backgrounds, the guide's hand
// and tip pictures, the toast background and the praise picture.
#include <cmath>
#include <string>

#include "art.h"
#include "text.h"

namespace assetgen {

namespace {

// Tones 1 to 5 have their own colours. Any other kind becomes purple, so the ribbons registered
// for kinds 6 and 7 look the same.
Color kindTone(int kind) {
    switch (kind) {
        case 1:
            return hex(0x2f8cf2);
        case 2:
            return hex(0x20b4dc);
        case 3:
            return hex(0x34b83a);
        case 4:
            return hex(0xff8a1c);
        case 5:
            return hex(0xf0508a);
        default:
            return hex(0xa24ee6);
    }
}

// A ribbon banner with folded ends.
Image ribbon(int W, int H, Color c, float tailK = 0.42f) {
    // Vertical sizes follow H, but the tails hang a fixed 12 pixels below the body with a 2 pixel
    // outline. Their lowest edge is at 0.86 * H + 14, so H should be at least 100 to keep it
    // inside the picture.
    Image img(W, H);
    float cy = H / 2.0f, hh = H * 0.36f, tail = H * tailK;
    for (int side = 0; side < 2; ++side) {
        // The value of dir mirrors the left end to the right. At H = 150 and the default tailK,
        // tail is 63, so the left end runs from x = 4 to 104.8 and its notch reaches 37.8 inwards.
        float x0 = side == 0 ? 4.0f : W - 4.0f, dir = side == 0 ? 1.0f : -1.0f;
        Sdf end = polygon({{x0, cy - hh + 10},
                           {x0 + dir * tail * 1.6f, cy - hh + 10},
                           {x0 + dir * tail * 1.6f, cy + hh + 12},
                           {x0, cy + hh + 12},
                           {x0 + dir * tail * 0.6f, cy + 11}});
        fill(img, offset(end, 2), darken(c, 0.6f));
        fill(img, end, darken(c, 0.3f));
        Sdf fold = polygon({{x0 + dir * tail * 1.6f, cy + hh + 12},
                            {x0 + dir * tail * 1.6f, cy + hh},
                            {x0 + dir * tail * 2.3f, cy + hh}});
        fill(img, fold, darken(c, 0.55f));
    }
    // The body is painted after the tails and hides their inner edges. For 600 x 150 it starts at
    // x = 102.8, overlapping the tail by 2 pixels. A smaller tailK makes the tails shorter and the
    // body wider by the same rule.
    Sdf body = roundBox({W / 2.0f, cy}, {W / 2.0f - tail * 1.6f - 2, hh}, 10);
    glow(img, translate(body, {0, 3}), {0, 0, 0, 0.35f}, 4);
    fill(img, offset(body, 2.5f), darken(c, 0.6f));
    fillVertical(img, body, lighten(c, 0.3f), darken(c, 0.1f), cy - hh, cy + hh);
    fill(img,
         intersect(offset(body, -4), roundBox({W / 2.0f, cy - hh * 0.55f},
                                              {W / 2.0f - tail * 1.6f - 8, hh * 0.3f}, 6)),
         hex(0xffffff, 0.3f));
    stroke(img, offset(body, -5), 1.5f, withAlpha(lighten(c, 0.6f), 0.7f));
    return img;
}

// This has its own copy of the sparkle used for the pieces, private to this source, so a change
// here doesn't reach the other one.
Sdf sparkle(V2 c, float r) {
    return star(c, r, r * 0.28f, 4, 0, r * 0.05f);
}

Image resultBanner(bool win) {
    // The label goes at the picture's centre, so the ribbon is centred and the decoration
    // above it is balanced by empty space below.
    Image img(600, 290);
    Color c = win ? hex(0xff9a1c) : hex(0x5a7ab8);
    Image rib = ribbon(600, 150, c);
    // The ribbon is 150 high, so starting at y = 70 puts its middle at 145, exactly half of 290.
    img.draw(rib, 0, 70);
    if (win) {
        // The stars above the ribbon are the game's: it lights as many as the player earned.
        for (auto p : {V2{120, 40}, V2{480, 36}, V2{90, 90}, V2{512, 92}})
            fill(img, sparkle(p, 14), hex(0xfff6c8));
    } else {
        V2 c0{300, 50};
        // The puffs and the flat base are joined before painting to get one continuous rim. The
        // base ends at y = 88 and the ribbon's body begins at 91, so the cloud seems to rest on
        // it.
        Sdf cloud = unite(unite(unite(circle(c0 + V2{-44, 10}, 28), circle(c0 + V2{2, -8}, 40)),
                                circle(c0 + V2{48, 8}, 28)),
                          roundBox(c0 + V2{0, 22}, {70, 16}, 16));
        glossy(img, cloud, {hex(0xd8e0f0), 3.0f, 0.3f, 0.4f, hex(0x8a98b8)});
        fill(img, ellipse(c0 + V2{-16, 8}, 4, 5), hex(0x3a4a6a));
        fill(img, ellipse(c0 + V2{16, 8}, 4, 5), hex(0x3a4a6a));
        fill(
            img,
            intersect(outline(circle(c0 + V2{0, 30}, 10), 3), roundBox(c0 + V2{0, 24}, {14, 6}, 0)),
            hex(0x3a4a6a));
        for (int i = 0; i < 2; ++i) {
            V2 d = c0 + V2{i ? 90.0f : -90.0f, 36};
            // A drop is a disc with a pointed cap joined to it. It reaches from d.y - 10 to d.y +
            // 13, the same range the gradient below is given.
            Sdf drop = unite(circle(d + V2{0, 6}, 7),
                             offset(polygon({d + V2{0, -10}, d + V2{6, 5}, d + V2{-6, 5}}), 0.5f));
            fill(img, offset(drop, 2), hex(0x1a4a8a));
            fillVertical(img, drop, hex(0xa8dcff), hex(0x3a8ae0), d.y - 10, d.y + 13);
        }
    }
    return img;
}

Image toastBg() {
    Image img(440, 76);
    // The corner radius equals the half height of 32, so the ends are full half circles. The 6
    // pixels left around the pill hold its rim and shadow.
    Sdf pill = roundBox({220, 38}, {214, 32}, 32);
    glow(img, translate(pill, {0, 2}), {0, 0, 0, 0.3f}, 4);
    fill(img, offset(pill, 2.5f), hex(0xe07a2a));
    fillVertical(img, pill, hex(0xfffaf0), hex(0xffe6c4), 6, 70);
    return img;
}

Image hand() {
    Image img(88, 104);
    Sdf finger = capsule({9, 9}, {36, 44}, 7.5f);
    Sdf palm = roundBox({52, 66}, {22, 24}, 14);
    Sdf curled = unite(unite(capsule({48, 50}, {62, 46}, 7), capsule({52, 60}, {68, 56}, 7)),
                       capsule({54, 71}, {70, 68}, 6.5f));
    Sdf thumb = capsule({34, 68}, {26, 56}, 7);
    Sdf cuff = roundBox({64, 94}, {20, 9}, 5);
    // The parts are joined before painting so that the outline runs around the whole hand.
    // Painting them one by one would leave dark lines inside it.
    Sdf handS = unite(unite(finger, palm), unite(curled, thumb));
    glow(img, translate(unite(handS, cuff), {3, 4}), {0, 0, 0, 0.3f}, 4);
    fill(img, offset(unite(handS, cuff), 3), hex(0x3a2a20));
    fill(img, cuff, hex(0x3a9af0));
    fillVertical(img, handS, hex(0xffffff), hex(0xe4e8f0), 0, 100);
    // The curled fingers have the same fill as the palm, so without this line they would vanish
    // into it.
    stroke(img, curled, 1.4f, hex(0xb8bfcc));
    fill(img, intersect(finger, capsule({12, 10}, {28, 30}, 2.5f)), hex(0xffffff));
    return img;
}

Image background(Color top, Color bottom, Color spot, uint32_t seed) {
    Image img(640, 1136);
    for (int y = 0; y < img.height(); ++y) {
        Color c = mix(top, bottom, static_cast<float>(y) / img.height());
        for (int x = 0; x < img.width(); ++x) img.at(x, y) = c;
    }
    uint32_t s = seed;
    auto rnd = [&s]() {
        // The sequence depends only on the seed, so a background comes out the same on each run.
        // The unsigned arithmetic wraps by definition, and the middle 16 bits are scaled to a
        // value from 0 to 1 inclusive.
        s = s * 1664525u + 1013904223u;
        return static_cast<float>((s >> 8) & 0xffff) / 65535.0f;
    };
    for (int i = 0; i < 22; ++i) {
        // Braces evaluate from left to right, so x is drawn before y. The order of the four draws
        // per spot matters: adding, removing or swapping one changes the spots that follow, and
        // with them the whole picture.
        V2 c{rnd() * 640, rnd() * 1136};
        float r = 30 + rnd() * 90;
        float a = 0.05f + rnd() * 0.08f;
        fill(img, circle(c, r), [=](V2 p, float d) {
            // A spot is faint at its rim and reaches full strength half a radius in. With a = 0.1,
            // the opacity goes from 0.04 at the edge to 0.14 in the middle.
            return withAlpha(spot, a * std::clamp(-d / (r * 0.5f), 0.0f, 1.0f) + a * 0.4f);
        });
    }
    return img;
}

Image logo(bool chinese) {
    Image img(600, 280);
    // Candy decorations around the title.
    const int colours[] = {3, 1, 5, 6, 2, 4};
    V2 spots[] = {{52, 70}, {548, 64}, {84, 214}, {520, 212}, {300, 246}, {30, 150}};
    // The Chinese title has the name beneath it: the bottom piece moves aside to leave it clear.
    if (chinese) spots[4] = {420, 244};
    // Colours and positions are paired by index, so both arrays need six entries. The pieces go
    // down before the title, which keeps the letters in front where they meet.
    for (int i = 0; i < 6; ++i)
        img.drawScaled(pieceImage(colours[i], 0), spots[i].x, spots[i].y, 0.85f);
    if (chinese) {
        drawLabel(img, "轻快消消乐", {300, 128}, 96, hex(0xfff6b0), hex(0xff8a1c), hex(0x7a1a4a), 7,
                  520);
        drawLabel(img, "Brisk", {300, 212}, 40, hex(0xffffff), hex(0xffd0f0), hex(0x7a1a4a), 4);
    } else {
        drawLabel(img, "Brisk", {300, 136}, 150, hex(0xfff6b0), hex(0xff8a1c), hex(0x7a1a4a), 8,
                  480);
    }
    for (auto p : {V2{150, 40}, V2{450, 36}, V2{580, 150}})
        fill(img, sparkle(p, 13), hex(0xffffff));
    return img;
}

// The praise word: large, gold on a heavy dark outline, so it reads over any pieces.
Image praise(bool chinese) {
    Image img(600, 210);
    for (auto p : {V2{36, 52}, V2{566, 44}, V2{70, 172}, V2{536, 168}}) {
        glow(img, sparkle(p, 18), hex(0xfff2a0, 0.7f), 5);
        fill(img, sparkle(p, 20), hex(0xffffff));
    }
    drawLabel(img, chinese ? "太棒了！" : "Amazing!", {300, 106}, chinese ? 116.0f : 120.0f,
              hex(0xfffbd0), hex(0xffa01a), hex(0x4a1060), 10, 540);
    return img;
}

// Guide tips: the pieces the tip talks about, on a transparent picture (the tip panel is
// the background); authored on a 128-pixel card and reduced to 112 pixels.
Image tipCard() {
    return Image(128, 128);
}

void put(Image& card, const Image& art, float x, float y, float s) {
    // The position is the centre of the art, so pictures of different sizes line up when given the
    // same x and y.
    card.drawScaled(art, x, y, s);
}

void arrow(Image& img, V2 a, V2 b) {
    V2 d = b - a;
    float L = len(d);
    // Here u points along the arrow and n across it. The division by L means that a and b must
    // differ.
    V2 u = d * (1.0f / L), n{-u.y, u.x};
    // The shaft stops 8 short of the tip while the head's base is 12 back, so they overlap. From
    // (46, 100) to (84, 100), the shaft's axis ends at x = 76 and the head spans 72 to 84.
    Sdf shaft = capsule(a, b - u * 8, 3);
    Sdf head = polygon({b, b - u * 12 + n * 8, b - u * 12 - n * 8});
    Sdf s = unite(shaft, head);
    fill(img, offset(s, 2), hex(0x202040));
    fill(img, s, hex(0xffffff));
}

Image tip(int id) {
    // Some tips reuse pictures by name, so those names must be in the registry by the time the tip
    // is painted, including ones that other code registers.
    const Registry& r = registry();
    Image c = tipCard();
    auto piece = [&](int t, int p) { return pieceImage(t, p); };
    switch (id) {
        case 1:
        case 2:
        case 3:
            put(c, piece(2, 0), 40, 64, 1.0f);
            put(c, piece(4, 0), 88, 64, 1.0f);
            arrow(c, {46, 100}, {84, 100});
            arrow(c, {82, 28}, {44, 28});
            break;
        case 4:
            put(c, r.paint("images/dxx2.png"), 64, 60, 1.4f);
            break;
        case 5:
        case 6:
        case 7:
        case 8:
            put(c, piece(4, 4), 64, 64, 1.1f);
            break;
        case 9:
        case 10:
        case 11:
            put(c, piece(3, 1), 64, 64, 1.5f);
            break;
        case 12:
        case 13:
        case 14:
            put(c, piece(1, 2), 64, 64, 1.5f);
            break;
        case 15:
            put(c, piece(1, 2), 42, 64, 1.1f);
            put(c, piece(3, 1), 86, 64, 1.1f);
            break;
        case 16:
        case 17:
        case 18:
            // Later calls paint over earlier ones, so the tile must come before the piece. The
            // lock, cover and badge tips use the opposite order, with the overlay last.
            put(c, r.paint("tile_ice2.png"), 64, 64, 1.4f);
            put(c, piece(5, 0), 64, 64, 1.1f);
            break;
        case 19:
        case 20:
        case 21:
            put(c, piece(11, 0), 64, 48, 1.2f);
            put(c, r.paint("fruitEnd.png"), 64, 102, 1.0f);
            break;
        case 22:
            put(c, piece(2, 0), 64, 64, 1.4f);
            put(c, r.paint("k_bz.png"), 64, 64, 1.4f);
            break;
        case 23:
            put(c, r.paint("share/candy/share/target/candy3.png"), 64, 64, 0.9f);
            break;
        case 24:
            put(c, piece(102, -2), 64, 64, 1.4f);
            break;
        case 25:
            put(c, piece(106, -2), 64, 64, 1.4f);
            break;
        case 26:
            put(c, piece(5, 0), 64, 64, 1.4f);
            put(c, r.paint("j5.png"), 64, 64, 1.4f);
            break;
        case 27:
            put(c, piece(105, -2), 64, 64, 1.4f);
            break;
        case 28:
            put(c, r.paint("share/candy/share/in.png"), 64, 34, 1.3f);
            put(c, piece(4, 0), 64, 64, 0.8f);
            put(c, r.paint("share/candy/share/out.png"), 64, 98, 1.3f);
            break;
        case 29: {
            Image b = piece(3, 7);
            // The countdown picture has a blank dial, so the digit is drawn on it first, in the
            // piece's own 70 pixel coordinates. It then grows by 1.4 together with the piece.
            drawLabel(b, "3", {31, 37}, 22, hex(0xffffff), hex(0xffe9a0), hex(0x1a0a0a), 2.5f);
            put(c, b, 64, 64, 1.4f);
            break;
        }
        case 30:
        case 31:
            put(c, piece(109, -2), 64, 64, 1.5f);
            break;
        case 32:
            put(c, piece(109, 20), 64, 64, 1.5f);
            break;
        case 33:
            put(c, piece(107, -2), 64, 64, 1.5f);
            break;
        case 34:
            put(c, piece(99, 0), 64, 64, 1.5f);
            break;
        case 35:
            put(c, piece(110, -2), 64, 64, 1.5f);
            break;
        case 36:
            put(c, piece(1, 2), 40, 64, 1.0f);
            put(c, piece(2, 4), 88, 64, 0.8f);
            break;
        case 37:
            put(c, piece(3, 1), 40, 64, 1.0f);
            put(c, piece(5, 3), 88, 64, 0.8f);
            break;
        case 38:
        case 1003:
            put(c, r.paint("images/prop_hammer.png"), 64, 64, 1.0f);
            break;
        case 43:
            put(c, piece(4, 0), 64, 64, 1.4f);
            put(c, r.paint("k_bz_bzz.png"), 64, 64, 1.4f);
            break;
        case 200:
            put(c, piece(4, 0), 64, 64, 1.4f);
            put(c, r.paint("k_bzz.png"), 64, 64, 1.4f);
            break;
        case 1001:
            put(c, r.paint("images/prop_shuffle.png"), 64, 64, 1.0f);
            break;
        case 1002:
            put(c, r.paint("images/prop_fruit.png"), 64, 64, 1.0f);
            break;
        // An unknown id gives an empty picture and no error.
        default:
            break;
    }
    Image out(112, 112);
    // The factor is 0.875, so the card's centre of 64 lands on 56, the centre of the smaller
    // picture.
    out.drawScaled(c, 56, 56, 112.0f / 128.0f);
    return out;
}

}  // namespace

Image particleSpark() {
    Image img(32, 32);
    fill(img, circle({16, 16}, 15.5f), [](V2 p, float) {
        float r = len(p - V2{16, 16}) / 15.5f;
        // The clamp must come before the power: just outside the circle 1 - r is negative, and a
        // negative base with a fractional exponent gives NaN. The curve fades faster than a
        // straight line, leaving about 0.33 at half the radius.
        float a = std::pow(std::clamp(1.0f - r, 0.0f, 1.0f), 1.6f);
        return Color{1, 1, 1, a};
    });
    return img;
}

Image particleStar() {
    Image img(32, 32);
    glow(img, circle({16, 16}, 3), hex(0xffffff, 0.6f), 10);
    fill(img, star({16, 16}, 15, 3.2f, 4, 0, 0.6f), hex(0xffffff));
    return img;
}

void addScreenArt(Registry& r) {
    r.put("share/particle/spark.png", particleSpark);
    r.put("share/particle/star.png", particleStar);
    // The loop number is copied into the painters because it no longer exists once the loop has
    // ended. The smaller tail factor of 0.26 gives these ribbons a wider body than the result
    // banners have.
    for (int k = 1; k <= 7; ++k) {
        r.put("share/ts" + std::to_string(k) + ".png",
              [k] { return ribbon(600, 150, kindTone(k), 0.26f); });
        r.put("share/tsicon" + std::to_string(k) + ".png", [k] { return kindBadge(k, 84); });
    }
    r.put("share/tst1.png", [] {
        Image img = ribbon(560, 150, hex(0xffb21a));
        for (auto p : {V2{90, 30}, V2{470, 30}, V2{280, 16}})
            fill(img, sparkle(p, 12), hex(0xffffff));
        return img;
    });
    r.put("share/tst2.png", [] { return ribbon(560, 150, hex(0xa24ee6)); });
    r.put("share/levelcomplete.png", [] { return resultBanner(true); });
    r.put("share/levelfailed.png", [] { return resultBanner(false); });
    r.put("share/hand.png", hand);
    r.put("title_bg.png", toastBg);
    r.put("share/Localized_en/logo.png", [] { return logo(false); });
    r.put("share/Localized_zh/logo.png", [] { return logo(true); });
    r.put("share/Localized_en/share/candy/share/lj.plist|lj5.png", [] { return praise(false); });
    r.put("share/Localized_zh/share/candy/share/lj.plist|lj5.png", [] { return praise(true); });
    // The three backgrounds use different seeds, so their spots fall in different places as well
    // as having different colours.
    r.put("share/bg_title.png",
          [] { return background(hex(0xff8ac8), hex(0x8a4ae0), hex(0xffffff), 11); });
    r.put("share/bg_map.png",
          [] { return background(hex(0x7ee0ff), hex(0x46b85a), hex(0xffffff), 23); });
    r.put("share/bg_game.png",
          [] { return background(hex(0x5a4ad0), hex(0x22186a), hex(0xffb8f0), 37); });
    // This list and the cases in tip have to be kept in step. An id added only here produces an
    // empty picture, and a case added only there gets no picture of its own.
    for (int id : {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,  11,   12,   13,  14, 15,
                   16, 17, 18, 19, 20, 21, 22, 23, 24, 25,  26,   27,   28,  29, 30,
                   31, 32, 33, 34, 35, 36, 37, 38, 43, 200, 1001, 1002, 1003})
        r.put("share/yd/" + std::to_string(id) + ".png", [id] { return tip(id); });
}

}  // namespace assetgen
