// The level map's pictures: one item per goal kind, the locked item, the glow of the current
// level, the selection ring, the stars under an item, the way between levels, the page
// indicator and its pill, the pills of the top bar with their "+" badges, and the landscape
// along the bottom edge. Sheets: level.plist ("level/..."), share/stars.plist, share/images.plist.
#include <cmath>
#include <string>

#include "art.h"

namespace assetgen {

namespace {

Image levelItem(int kind) {
    Image img(116, 116);
    V2 c{58, 56};
    Color col = kindColour(kind);
    glow(img, circle(c + V2{0, 4}, 48), {0, 0, 0, 0.35f}, 4);
    fill(img, circle(c + V2{0, 4}, 48), darken(col, 0.5f));
    glossy(img, circle(c, 46), {col, 2.6f, 0.0f, 0.5f, darken(col, 0.35f)});
    stroke(img, circle(c, 39), 2.5f, withAlpha(lighten(col, 0.6f), 0.6f));
    Image badge = kindBadge(kind, 40);
    img.draw(badge, 76, 0);
    return img;
}

Image currentGlow() {
    Image img(220, 220);
    V2 c{110, 110};
    fill(img, circle(c, 106), [c](V2 p, float) {
        V2 d = p - c;
        float r = len(d) / 106.0f;
        float ang = std::atan2(d.y, d.x);
        float rays = 0.5f + 0.5f * std::cos(ang * 12);
        float a = (1 - r) * (0.35f + 0.65f * rays * rays) * smoothstep(0.0f, 0.35f, r + 0.1f);
        return Color{1.0f, 0.93f, 0.55f, std::clamp(a, 0.0f, 1.0f)};
    });
    return img;
}

Image selection() {
    Image img(44, 44);
    glow(img, ring({22, 22}, 17, 3), hex(0xffffff, 0.85f), 4);
    stroke(img, circle({22, 22}, 17), 2.5f, hex(0xffffff));
    return img;
}

// A page dot, shown at 0.6: the current page a large gold dot in a white ring, the others
// small light dots, both on the dark pill of the indicator.
Image pageDot(bool on) {
    Image img(36, 36);
    V2 c{18, 18};
    if (on) {
        fill(img, circle(c, 16.5f), hex(0xffffff));
        glossy(img, circle(c, 13), {hex(0xffd21f), 1.6f, 0.0f, 0.5f, hex(0xe8890a)});
    } else {
        fill(img, circle(c, 7.5f), hex(0xffffff, 0.7f));
    }
    return img;
}

// The pill behind the page dots (nine-slice, 32 x 20 points).
Image pagePill() {
    Image img(64, 40);
    Sdf pill = roundBox({32, 20}, {30, 18}, 18);
    fill(img, offset(pill, 1.5f), hex(0xffffff, 0.35f));
    fillVertical(img, pill, hex(0x1e2a5a, 0.72f), hex(0x14204a, 0.72f), 2, 38);
    return img;
}

// A stone of the way between two levels: gold where the player has been, light ahead.
Image pathStone(bool travelled) {
    Image img(20, 20);
    V2 c{10, 9};
    glow(img, circle(c + V2{0, 1.5f}, 6), {0, 0, 0, 0.3f}, 2);
    if (travelled) {
        fill(img, circle(c, 7), hex(0xb86a00));
        fillVertical(img, circle(c, 5.6f), hex(0xfff0a0), hex(0xffb21f), 3, 15);
    } else {
        fill(img, circle(c, 6.5f), hex(0x7aa0b8, 0.8f));
        fill(img, circle(c, 5), hex(0xffffff, 0.92f));
    }
    return img;
}

// The stars under an item, on a dark strip so that the grey of a star not yet earned and the
// gold of an earned one are told apart on every item colour.
Image starStrip(int lit) {
    Image img(96, 34);
    Sdf strip = roundBox({48, 20}, {44, 11}, 11);
    fill(img, offset(strip, 1.5f), hex(0xffffff, 0.55f));
    fill(img, strip, hex(0x1a1f48, 0.82f));
    for (int i = 0; i < 3; ++i) {
        float x = 18.0f + i * 30, y = i == 1 ? 16.0f : 19.0f;
        float s = i == 1 ? 30.0f : 26.0f;
        if (i < lit) {
            img.drawScaled(starPicture(64, true), x, y, s / 64.0f);
        } else {
            Sdf st = star({x, y + 0.5f}, s * 0.42f, s * 0.2f, 5, 0, 1.2f);
            fill(img, offset(st, 1.2f), hex(0x6a7098));
            fill(img, st, hex(0x343a66));
        }
    }
    return img;
}

// A pill of the top bar (nine-slice, 60 x 34 points): dark glass with a gold rim, as the coin
// pill of the level screen.
Image statPill() {
    Image img(120, 68);
    Sdf pill = roundBox({60, 34}, {57, 31}, 31);
    glow(img, translate(pill, {0, 2}), {0, 0, 0, 0.3f}, 3);
    fill(img, offset(pill, 2.5f), hex(0xffd86a));
    fillVertical(img, pill, hex(0x2a2070), hex(0x140f45), 4, 64);
    fill(img, intersect(pill, roundBox({60, 16}, {46, 8}, 8)), hex(0xffffff, 0.1f));
    return img;
}

// The "+" of a pill: a small badge in the middle of a 44-point touch area.
Image plusBadge44() {
    Image img(88, 88);
    V2 c{44, 44};
    glow(img, circle(c + V2{0, 2}, 21), {0, 0, 0, 0.35f}, 3);
    fill(img, circle(c, 22.5f), hex(0xffffff));
    glossy(img, circle(c, 19.5f), {hex(0x42c45a), 1.8f, 0.0f, 0.5f, hex(0x168a3a)});
    Sdf plus =
        unite(capsule(c - V2{9, 0}, c + V2{9, 0}, 3.4f), capsule(c - V2{0, 9}, c + V2{0, 9}, 3.4f));
    fill(img, offset(plus, 1.5f), hex(0x0e5a20, 0.8f));
    fill(img, plus, hex(0xffffff));
    return img;
}

// Rolling hills with lollipop trees and gumdrop bushes along the bottom of the map (320 x 150
// points); its lower edge takes the colour of the background's foot.
Image mapScene() {
    const int W = 640, H = 300;
    Image img(W, H);
    auto hill = [](float cx, float top, float rx) { return ellipse({cx, top + 260}, rx, 260); };
    Sdf back = unite(hill(120, 96, 300), hill(560, 120, 260));
    glow(img, back, hex(0xffffff, 0.25f), 6);
    fillVertical(img, back, hex(0x9ae88a), hex(0x62c86a), 96, H);
    // Lollipop trees on the far hills.
    const struct {
        float x, y, h, r;
        uint32_t c;
    } trees[] = {// Clear of the settings button in the bottom-left corner.
                 {176, 140, 46, 24, 0xff5a8a},
                 {300, 122, 52, 26, 0xffb21f},
                 {452, 150, 44, 22, 0x8a6af0},
                 {590, 142, 50, 25, 0x2fb8f2}};
    for (const auto& t : trees) {
        V2 b{t.x, t.y};
        fill(img, capsule(b, b - V2{0, t.h}, 3.2f), hex(0xf8f0e0));
        stroke(img, capsule(b, b - V2{0, t.h}, 3.2f), 1.0f, hex(0xb8a890));
        V2 top = b - V2{0, t.h};
        glossy(img, circle(top, t.r), {hex(t.c), 2.0f, 0.2f, 0.5f});
        stroke(img, circle(top, t.r * 0.55f), 3.0f, hex(0xffffff, 0.55f));
    }
    Sdf front = unite(hill(330, 170, 380), hill(-40, 196, 200));
    front = unite(front, hill(700, 190, 200));
    glow(img, front, hex(0x000000, 0.12f), 5);
    fillVertical(img, front, hex(0x6ad46a), hex(0x46b85a), 170, H);
    fill(img, intersect(front, outline(translate(front, {0, 6}), 3)), hex(0xffffff, 0.18f));
    // Gumdrops and sugar flowers on the near hill.
    const struct {
        float x, y, r;
        uint32_t c;
    } drops[] = {{168, 250, 16, 0xf0508a}, {226, 226, 12, 0xffd21f}, {262, 214, 14, 0x2f8cf2},
                 {402, 220, 13, 0xff8a1c}, {520, 238, 16, 0xb24ee6}, {612, 252, 12, 0x3ccc3a}};
    for (const auto& d : drops) {
        Sdf drop = intersect(ellipse({d.x, d.y}, d.r, d.r * 1.1f),
                             roundBox({d.x, d.y - d.r * 0.3f}, {d.r + 2, d.r}, 0));
        glossy(img, drop, {hex(d.c), 1.6f, 0.3f, 0.55f});
    }
    for (int i = 0; i < 9; ++i) {
        V2 p{36.0f + i * 72 + (i % 2) * 20, 272.0f + (i % 3) * 8};
        fill(img, regular(p, 5, 5, 0, 1.5f), hex(0xffffff, 0.85f));
        fill(img, circle(p, 2), hex(0xffd21f));
    }
    return img;
}

// A soft cloud for the sky between the top bar and the first row of levels (90 x 30 points).
Image mapCloud() {
    Image img(180, 60);
    Sdf cloud = unite(unite(circle({60, 34}, 22), circle({96, 26}, 26)),
                      unite(circle({128, 36}, 18), roundBox({92, 44}, {66, 12}, 12)));
    glow(img, cloud, hex(0xffffff, 0.35f), 5);
    fillVertical(img, cloud, hex(0xffffff, 0.85f), hex(0xe4f4ff, 0.75f), 0, 58);
    return img;
}

}  // namespace

Image levelLocked() {
    Image img(116, 116);
    V2 c{58, 56};
    Color col = hex(0x8a90a8);
    glow(img, circle(c + V2{0, 4}, 48), {0, 0, 0, 0.35f}, 4);
    fill(img, circle(c + V2{0, 4}, 48), darken(col, 0.5f));
    glossy(img, circle(c, 46), {col, 2.6f, 0.0f, 0.3f, darken(col, 0.3f)});
    Sdf shackle = intersect(outline(roundBox(c + V2{0, -10}, {12, 14}, 12), 5),
                            roundBox(c + V2{0, -14}, {18, 12}, 0));
    fill(img, offset(shackle, 1.5f), hex(0x3a3a4a));
    fill(img, shackle, hex(0xdde2ea));
    Sdf body = roundBox(c + V2{0, 8}, {19, 15}, 5);
    fill(img, offset(body, 1.8f), hex(0x5a3a08));
    fillVertical(img, body, hex(0xffe07a), hex(0xe09a1a), c.y - 7, c.y + 23);
    fill(img, circle(c + V2{0, 6}, 3.6f), hex(0x5a3a08));
    fill(img, capsule(c + V2{0, 7}, c + V2{0, 14}, 1.8f), hex(0x5a3a08));
    return img;
}

void addMapArt(Registry& r) {
    for (int k = 1; k <= 7; ++k)
        r.put("level/level_" + std::to_string(k) + ".png", [k] { return levelItem(k); });
    r.put("level/level_disable.png", levelLocked);
    r.put("level/sel.png", selection);
    r.put("level/ball_sel.png", [] { return pageDot(true); });
    r.put("level/ball_unsel.png", [] { return pageDot(false); });
    r.put("level/page_pill.png", pagePill);
    r.put("level/path_on.png", [] { return pathStone(true); });
    r.put("level/path_off.png", [] { return pathStone(false); });
    r.put("level_current_light.png", currentGlow);
    for (int s = 0; s <= 3; ++s)
        r.put("x" + std::to_string(s) + ".png", [s] { return starStrip(s); });
    r.put("images/stat_pill.png", statPill);
    r.put("images/btn_plus_small.png", plusBadge44);
    r.put("share/map_scene.png", mapScene);
    r.put("share/map_cloud.png", mapCloud);
}

}  // namespace assetgen
