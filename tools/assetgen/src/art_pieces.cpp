// Board pieces: the six colours (each with its own silhouette), the specials, overlays and
// board elements. Frames are 70 x 70 pixels (one 35-point cell at scale 2).
#include <cmath>
#include <string>

#include "art.h"
#include "text.h"

namespace assetgen {

namespace {

// The shared centre sits one pixel above the frame's true middle of (35, 35). The emblem and
// stripe code also measures from this point, so moving it shifts the yellow, orange and blue
// shapes together with what is laid over them.
constexpr V2 kC{35, 34};

// Five round petals about a round heart: the yellow piece, unlike the rating stars.
Sdf flower() {
    // The petal centres lie 17.5 from the middle with radius 12.5, so the petals start 5 pixels
    // out and reach 30. The radius 15 disc fills the hole they would otherwise leave around the
    // centre.
    Sdf f = circle(kC, 15);
    for (int i = 0; i < 5; ++i) f = unite(f, circle(kC + rotate({0, -17.5f}, 72.0f * i), 12.5f));
    return f;
}

// The side is cut to whole pixels: k = 1.5 gives 105, while a k that leaves a fraction loses it.
// The painters scale their own coordinates by the unrounded k.
Image frame(float k = 1.0f) {
    return Image(static_cast<int>(70 * k), static_cast<int>(70 * k));
}

// Sparkle: a four-pointed star.
Sdf sparkle(V2 c, float r) {
    // The other lengths are fractions of r, so a sparkle keeps its proportions at whatever size it
    // is drawn.
    return star(c, r, r * 0.28f, 4, 0, r * 0.05f);
}

// This is the dark partner of pieceColor, with the same numbering: colour 6 and unknown numbers
// both land in the default blue. A change to one switch needs the matching change in the other, or
// a piece is shaded in another colour's tone.
Color shadeOf(int colour) {
    switch (colour) {
        case 1:
            return hex(0xe8890a);
        case 2:
            return hex(0x6a1fa8);
        case 3:
            return hex(0xa8102a);
        case 4:
            return hex(0xd4501a);
        case 5:
            return hex(0x168a3a);
        default:
            return hex(0x1848b8);
    }
}

// pieceShape has already scaled the silhouette, so here only the 2.6 length is multiplied by k.
// The fractions that follow it are passed on unscaled.
void paintPlain(Image& img, int colour, float k) {
    glossy(img, pieceShape(colour, k),
           {pieceColor(colour), 2.6f * k, 0.35f, 0.62f, shadeOf(colour)});
}

// Area bomb: a black round bomb with a fuse and a spark, ringed and marked in the piece's colour
// (the colour's silhouette on its face), so it reads as a bomb first and as its colour second.
void paintAreaBomb(Image& img, int colour, float k) {
    // The layers go down from back to front: glow, coloured disc, fuse, cap, body, emblem, spark.
    // The cap hides the root of the fuse and the body then hides the lower part of the cap, so
    // moving a step exposes a joint.
    Color c = pieceColor(colour);
    glow(img, sc(circle({34, 38}, 26), k), withAlpha(lighten(c, 0.3f), 0.9f), 6 * k);
    // This disc shows only as a ring once the body covers its middle. It spans y 9.5 to 66.5 and
    // the body 15.5 to 62.5, which leaves 6 pixels of colour at the top and 4 at the bottom.
    fill(img, sc(circle({34, 38}, 28.5f), k), withAlpha(c, 0.95f));
    Sdf fuse = sc(capsule({47, 15}, {54, 8}, 3.0f), k);
    fill(img, offset(fuse, 1.6f * k), hex(0x2a1a0a));
    fill(img, fuse, hex(0xc8a06a));
    fill(img, sc(roundBox({44, 18}, {5, 4}, 1.5f), k), hex(0x4a4a58));
    Sdf body = sc(circle({34, 39}, 23.5f), k);
    glossy(img, body, {hex(0x3a3a4a), 2.4f * k, 0.3f, 0.7f, hex(0x101018)});
    // The silhouette is first moved so that its centre goes from (35, 34) to (34, 40), a shift of
    // (-1, 6) at k = 1, and is then halved about that new centre. Scaling about another point
    // would push it off the middle of the bomb. The shift is multiplied by k because pieceShape
    // returns an already scaled shape.
    Sdf emblem = scaleAbout(translate(pieceShape(colour, k), {(34 - 35) * k, (40 - 34) * k}),
                            {34 * k, 40 * k}, 0.5f);
    fill(img, offset(emblem, 1.8f * k), hex(0x101018));
    glossy(img, emblem, {c, 0.0f, 0.0f, 0.5f, shadeOf(colour)});
    glow(img, sc(circle({56, 7}, 3), k), hex(0xfff3a0, 0.95f), 6 * k);
    fill(img, sc(sparkle({56, 7}, 9), k), hex(0xfff6c8));
    fill(img, sc(circle({56, 7}, 2.2f), k), hex(0xffffff));
}

// Countdown bomb: the colour's shape with a dark dial in the middle for the digits.
void paintCountdown(Image& img, int colour, float k) {
    // The dial is left blank here. Digits have to be drawn on top by whoever uses the picture, as
    // the guide tip for this piece does.
    Color c = pieceColor(colour);
    paintPlain(img, colour, k);
    V2 dc{33, 36};
    // The green triangle is narrow towards its top, so its dial is smaller and, through the next
    // line, sits 4 pixels lower than on the other shapes.
    float r = colour == 5 ? 13.5f : 15.0f;
    if (colour == 5) dc = {33, 40};
    // Three discs of shrinking radius make the rim: white shows from r + 0.8 to r + 2.5, the dark
    // tone from r to r + 0.8, and the dial face fills the rest. They have to be painted from the
    // largest to the smallest.
    fill(img, sc(circle(dc, r + 2.5f), k), hex(0xffffff));
    fill(img, sc(circle(dc, r + 0.8f), k), darken(c, 0.6f));
    fill(img, sc(circle(dc, r), k), [=](V2 p, float) {
        // The painter receives scaled pixels, so p.y is divided by k before it is compared with
        // the unscaled dial. At k = 2 with dc.y = 36 and r = 15, the top edge is at p.y = 42,
        // which gives 21 - 21 = 0, and the bottom edge gives 1.
        float t = std::clamp((p.y / k - (dc.y - r)) / (2 * r), 0.0f, 1.0f);
        return mix(hex(0x4a3a48), hex(0x1e1420), t);
    });
    // Twelve ticks, 30 degrees apart, start from straight up. With r = 15 they run from 13.5 to 11
    // pixels from the centre, so they stay inside the face.
    for (int i = 0; i < 12; ++i) {
        V2 a = dc + rotate({0, -(r - 1.5f)}, 30.0f * i),
           b = dc + rotate({0, -(r - 4.0f)}, 30.0f * i);
        fill(img, sc(capsule(a, b, 0.7f), k), hex(0xffffff, 0.35f));
    }
}

// Colour bomb: a chocolate sphere covered in sprinkles of all six colours.
void paintColourBomb(Image& img, float k) {
    Sdf body = sc(circle({35, 35}, 27.5f), k);
    glow(img, sc(circle({35, 35}, 28), k), hex(0xffffff, 0.5f), 4 * k);
    glossy(img, body, {hex(0x6b3a22), 2.6f * k, 0.35f, 0.0f});
    // Each row holds the x and y of a sprinkle's middle and its angle in degrees. The loop below
    // has its count of 13 written out, so adding or removing a row means changing that number too.
    static const float sprinkles[][3] = {{22, 20, 20},  {40, 16, -35}, {52, 28, 70},  {28, 32, 110},
                                         {45, 36, 10},  {18, 42, 60},  {33, 48, -20}, {51, 47, 130},
                                         {38, 27, 150}, {25, 55, 40},  {44, 56, -60}, {15, 30, -70},
                                         {56, 38, 15}};
    for (int i = 0; i < 13; ++i) {
        V2 p{sprinkles[i][0], sprinkles[i][1]};
        // This is half the sprinkle's axis: the capsule runs from p - d to p + d, 7.2 pixels, and
        // its 1.9 radius at both ends brings the whole to 11.
        V2 d = rotate({3.6f, 0}, sprinkles[i][2]);
        Sdf s = sc(capsule(p - d, p + d, 1.9f), k);
        // The index walks through colours 1 to 6 and starts again. Over 13 sprinkles, colour 1
        // appears three times and the other five twice.
        Color col = pieceColor(i % 6 + 1);
        fill(img, offset(s, 0.7f * k), withAlpha(darken(col, 0.5f), 0.7f));
        fill(img, s, lighten(col, 0.15f));
    }
    // The shine comes after the sprinkles so that it lies over them like a glaze, and it is cut to
    // the body so that it can't spill past the sphere.
    Sdf band = intersect(body, sc(ellipse({31, 20}, 17, 9), k));
    fill(img, band, hex(0xffffff, 0.35f));
    fill(img, sc(ellipse({25, 17}, 4, 2.6f), k), hex(0xffffff, 0.85f));
}

// Behind a striped piece: a short glowing bar along the line it clears, with arrow tips just
// past the piece; it stays within a few points of its own cell.
Image stripeBeam(bool horizontal) {
    // The drawing below is worked out lying flat on 84 x 40. For a column the canvas sides are
    // swapped and orient turns the shapes to match.
    int W = horizontal ? 84 : 40, H = horizontal ? 40 : 84;
    Image img(W, H);
    auto orient = [&](Sdf s) {
        if (horizontal) return s;
        // Swapping x and y of the queried point mirrors the flat shape into an upright one. The
        // lambda holds s by value because it outlives this call; a reference to the parameter
        // would be left dangling.
        return Sdf([s](V2 p) { return s({p.y, p.x}); });
    };
    Sdf beam = orient(capsule({14, 20}, {70, 20}, 8));
    glow(img, orient(circle({42, 20}, 20)), hex(0xfff6c0, 0.8f), 10);
    glow(img, beam, hex(0xfff0a0, 0.7f), 5);
    fill(img, beam, [&](V2 p, float d) {
        // The distance d is negative inside the shape, so -d / 8 grows from 0 at the edge to 1 on
        // the centre line, as the beam's radius is 8. This blends yellow at the rim into white in
        // the middle.
        float t = std::clamp(-d / 8.0f, 0.0f, 1.0f);
        return withAlpha(mix(hex(0xffd040), hex(0xffffff), t), 0.9f);
    });
    for (int side = 0; side < 2; ++side) {
        // The value of dir mirrors the arrow: the left tip is at x = 2 with its base at 13, the
        // right tip at 82 with its base at 71. Both bases overlap the beam, which reaches from 6
        // to 78, so no gap shows.
        float x = side == 0 ? 2.0f : 82.0f, dir = side == 0 ? 1.0f : -1.0f;
        Sdf head = orient(offset(polygon({{x, 20}, {x + dir * 11, 10}, {x + dir * 11, 30}}), 1.5f));
        fill(img, offset(head, 1.8f), hex(0xb05000));
        fillVertical(img, head, hex(0xffffff), hex(0xffe27a), 8, 32);
    }
    return img;
}

// In front of a striped piece: three bold white stripes across its silhouette in the direction
// of the line it clears (across for a row, up and down for a column), edged in the colour's shade.
Image stripes(int colour, bool horizontal, float k = 1.0f) {
    Image img = frame(k);
    // The silhouette is shrunk by 2.5 before the bands are cut to it. The 1.3 edging added later
    // therefore still leaves about 1.2 pixels of the piece's own rim visible around the stripe
    // ends.
    Sdf shape = offset(pieceShape(colour, k), -2.5f * k);
    V2 c = kC * k;
    // This moves the middle band from y = 34 to 39, the centre that pieceShape gives the triangle.
    if (colour == 5) c.y += 5 * k;  // the triangle's bulk sits low
    Sdf bands;
    for (int i = -1; i <= 1; ++i) {
        float o = i * 10.5f * k;
        // A band is 5.2 thick and its neighbours are 10.5 apart, so the gaps are 5.3. The half
        // length of 40 makes it longer than the 70 pixel frame, which leaves the silhouette to
        // decide where the stripes end.
        Sdf band = horizontal ? roundBox({c.x, c.y + o}, {40 * k, 2.6f * k}, 1.5f * k)
                              : roundBox({c.x + o, c.y}, {2.6f * k, 40 * k}, 1.5f * k);
        // On the first pass bands holds no shape yet, so the band is taken as it is; later passes
        // are joined to it.
        bands = bands ? unite(bands, band) : band;
    }
    Sdf drawn = intersect(bands, shape);
    // The edging grows from the already cut stripes, so it closes around their ends as well as
    // their long sides.
    fill(img, offset(drawn, 1.3f * k), withAlpha(shadeOf(colour), 0.9f));
    fill(img, drawn, hex(0xffffff, 0.95f));
    return img;
}

Image plusFive() {
    Image img = frame();
    // The badge sits in the lower right corner and the rest of the frame stays empty, so the
    // picture can be laid over a piece of the same size.
    V2 c{51, 52};
    glow(img, circle(c, 14), hex(0x000000, 0.3f), 3);
    fill(img, circle(c, 15), hex(0x1b6e2e));
    fill(img, circle(c, 13.2f), [&](V2 p, float) {
        float t = std::clamp((p.y - (c.y - 13)) / 26.0f, 0.0f, 1.0f);
        return mix(hex(0x7ff06a), hex(0x23a83d), t);
    });
    fill(img, intersect(circle(c, 11.5f), ellipse({c.x - 1, c.y - 7}, 10, 5)),
         hex(0xffffff, 0.35f));
    drawLabel(img, "+5", {c.x, c.y + 0.5f}, 17, hex(0xffffff), hex(0xe8ffe0), hex(0x145a24), 2.0f);
    return img;
}

// Chain links across the piece plus a padlock: the locked piece.
void paintLock(Image& img) {
    auto chain = [&](V2 a, V2 b) {
        V2 d = b - a;
        float L = len(d);
        // The direction is made unit length by dividing by L, so the two ends of a chain must not
        // coincide.
        V2 u = d * (1.0f / L);
        int n = 7;
        for (int i = 0; i < n; ++i) {
            // Links sit in the middle of seven equal steps. For the chain from (2, 8) to (68, 62),
            // L is about 85.3, so they are about 12.2 apart and the first is half a step in from
            // the end.
            V2 p = a + u * (L * (i + 0.5f) / n);
            float ang = std::atan2(u.y, u.x) * 57.29578f + (i % 2 ? 90.0f : 0.0f);
            // Odd links swap their half width and half height before all are turned to the chain's
            // direction, so neighbours look a quarter turn apart.
            Sdf link = rotateAbout(roundBox(p, {i % 2 ? 3.6f : 5.6f, i % 2 ? 5.6f : 3.6f}, 3.4f), p,
                                   std::atan2(u.y, u.x) * 57.29578f);
            (void)ang;
            Sdf ringShape = outline(link, 2.6f);
            fill(img, offset(ringShape, 1.0f), hex(0x2f3440));
            fillVertical(img, ringShape, hex(0xf2f5fa), hex(0x8a94a6), p.y - 5, p.y + 5);
        }
    };
    // The two chains cross at (35, 35). The padlock must be painted after them, since its body
    // starts at y = 34 and covers that crossing.
    chain({2, 8}, {68, 62});
    chain({68, 8}, {2, 62});
    V2 c{35, 44};
    Sdf shackle = outline(roundBox({35, 33}, {8, 10}, 8), 3.4f);
    // The cut keeps the shackle's arch down to y = 39. The body, painted afterwards from y = 34,
    // hides the cut ends.
    Sdf shackleTop = intersect(shackle, roundBox({35, 30}, {12, 9}, 0));
    fill(img, offset(shackleTop, 1.3f), hex(0x3a2a10));
    fill(img, shackleTop, hex(0xc9cfd8));
    Sdf bodyS = roundBox(c, {12.5f, 10}, 4);
    fill(img, offset(bodyS, 1.6f), hex(0x5a3a08));
    fillVertical(img, bodyS, hex(0xffe07a), hex(0xe09a1a), c.y - 10, c.y + 10);
    fill(img, circle({35, 42}, 2.8f), hex(0x5a3a08));
    fill(img, capsule({35, 43}, {35, 48}, 1.3f), hex(0x5a3a08));
    fill(img, intersect(bodyS, roundBox({35, 36}, {11, 2}, 1)), hex(0xffffff, 0.45f));
}

// Glass cover over the piece.
void paintCover(Image& img) {
    Sdf box = roundBox({35, 35}, {32, 32}, 9);
    // Both ends of the gradient are partly transparent, so the piece beneath stays visible through
    // the glass.
    fill(img, box, [](V2 p, float) {
        float t = std::clamp(p.y / 70.0f, 0.0f, 1.0f);
        return mix(hex(0xe6fbff, 0.52f), hex(0x9fdcf5, 0.42f), t);
    });
    stroke(img, offset(box, -1.8f), 3.6f, hex(0xffffff, 0.95f));
    stroke(img, offset(box, -5.0f), 1.4f, hex(0x6cc6ea, 0.8f));
    // The two slanted streaks are clipped to a box 4 pixels inside the cover, which keeps them off
    // its white rim.
    Sdf glare = intersect(offset(box, -4), unite(capsule({14, 40}, {40, 12}, 3.2f),
                                                 capsule({24, 46}, {48, 20}, 1.6f)));
    fill(img, glare, hex(0xffffff, 0.7f));
    for (int i = 0; i < 4; ++i) {
        V2 c = i == 0 ? V2{9, 9} : i == 1 ? V2{61, 9} : i == 2 ? V2{9, 61} : V2{61, 61};
        fill(img, circle(c, 3.2f), hex(0x5ab4dc));
        fill(img, circle(c - V2{0.8f, 0.8f}, 1.4f), hex(0xffffff));
    }
}

// Layered blocker: a stone block whose colour darkens and whose rings add up with each layer.
void paintBlocker(Image& img, int layers) {
    static const uint32_t colours[] = {0xe9d5a8, 0xd6a66a, 0xb07544, 0x7f8aa0, 0x515a6e};
    // The table has five entries, so layers must be from 1 to 5; any other value reads outside it.
    // pieceImage meets this by passing type - 99 for types 100 to 104.
    Color c = hex(colours[layers - 1]);
    Sdf box = roundBox({35, 35}, {31, 31}, 9);
    glow(img, translate(box, {0, 2.5f}), {0, 0, 0, 0.35f}, 3);
    fill(img, offset(box, 2.2f), darken(c, 0.6f));
    fillVertical(img, box, lighten(c, 0.25f), darken(c, 0.2f), 4, 66);
    // A block has one ring fewer than its layers. With five layers the innermost ring, i = 4, has
    // a half side of 31 - 20.8 = 10.2 and a corner of 9 - 4.8 = 4.2, so the corner floor of 3
    // isn't reached.
    for (int i = 1; i < layers; ++i) {
        Sdf inner = roundBox({35, 35}, {31.0f - i * 5.2f, 31.0f - i * 5.2f},
                             std::max(3.0f, 9.0f - i * 1.2f));
        stroke(img, inner, 2.0f, withAlpha(darken(c, 0.5f), 0.8f));
        // The pale line is the same ring moved 1.4 lower, which makes the dark ring read as a
        // groove lit from above.
        stroke(img, translate(inner, {0, 1.4f}), 1.0f, withAlpha(lighten(c, 0.55f), 0.7f));
    }
    // Pebbles in the middle tell the number of layers too.
    for (int i = 0; i < layers; ++i) {
        float ang = layers == 1 ? 0 : 360.0f * i / layers;
        // A single pebble goes in the centre; more are spread evenly on a circle of radius 5.2,
        // starting at the top. Five of them are about 6.1 apart and 5.2 wide, so they can still be
        // counted.
        V2 p = V2{35, 35} + (layers == 1 ? V2{0, 0} : rotate({0, -5.2f}, ang));
        fill(img, circle(p, 2.6f), darken(c, 0.55f));
        fill(img, circle(p - V2{0.6f, 0.7f}, 1.0f), withAlpha(lighten(c, 0.6f), 0.8f));
    }
    fill(img, intersect(box, roundBox({35, 9}, {24, 2.2f}, 2)), hex(0xffffff, 0.35f));
    // Cracks on the top layer.
    Color crack = withAlpha(darken(c, 0.6f), 0.7f);
    fill(img, capsule({8, 22}, {14, 27}, 0.8f), crack);
    fill(img, capsule({14, 27}, {12, 33}, 0.8f), crack);
    fill(img, capsule({58, 52}, {63, 47}, 0.8f), crack);
}

void paintMeringue(Image& img) {
    // The circles are joined into one shape before painting, so the rim follows the outside of the
    // puff and doesn't cut across it at the overlaps.
    Sdf puff = unite(unite(circle({35, 40}, 19), circle({22, 32}, 12)),
                     unite(unite(circle({48, 32}, 12), circle({35, 22}, 13)),
                           unite(circle({22, 48}, 10), circle({48, 48}, 10))));
    glossy(img, puff, {hex(0xf4e6f0), 2.4f, 0.35f, 0.35f});
    stroke(img, circle({30, 30}, 6), 1.2f, hex(0xc9a8bf, 0.8f));
    // Two dark eyes: the movable blocker is alive enough to fall.
    fill(img, ellipse({28, 40}, 2.6f, 3.4f), hex(0x3a2a3a));
    fill(img, ellipse({42, 40}, 2.6f, 3.4f), hex(0x3a2a3a));
    fill(img, circle({27.2f, 38.8f}, 0.9f), hex(0xffffff));
    fill(img, circle({41.2f, 38.8f}, 0.9f), hex(0xffffff));
    fill(img, ellipse({23, 46}, 3, 1.8f), hex(0xff9ab8, 0.6f));
    fill(img, ellipse({47, 46}, 3, 1.8f), hex(0xff9ab8, 0.6f));
}

void paintBox(Image& img) {
    Sdf box = roundBox({35, 35}, {31, 31}, 6);
    glow(img, translate(box, {0, 2.5f}), {0, 0, 0, 0.35f}, 3);
    fill(img, offset(box, 2.2f), hex(0x4a2a10));
    fillVertical(img, box, hex(0xe0a060), hex(0xa8662c), 4, 66);
    // The seams fall at y = 24.7 and 45.4, splitting the box's 62 pixels, from 4 to 66, into three
    // nearly equal planks. The frame is painted later and covers their ends.
    for (int i = 1; i < 3; ++i)
        fill(img, roundBox({35, 4.0f + i * 20.7f}, {30, 0.9f}, 0.9f), hex(0x7a4518, 0.8f));
    Sdf frameBand = outline(roundBox({35, 35}, {27, 27}, 4), 4.0f);
    fill(img, offset(frameBand, 0.8f), hex(0x6a3a14));
    fillVertical(img, frameBand, hex(0xf0b878), hex(0xc07a3c), 8, 62);
    for (int i = 0; i < 4; ++i) {
        // The remainder of i picks the column and the quotient the row, giving the corners (12,
        // 12), (58, 12), (12, 58) and (58, 58).
        V2 c{i % 2 ? 58.0f : 12.0f, i / 2 ? 58.0f : 12.0f};
        fill(img, roundBox(c, {6, 6}, 2), hex(0x8f99a8));
        fill(img, circle(c, 1.6f), hex(0xe8ecf2));
    }
    drawLabel(img, "?", {35, 36}, 34, hex(0xfff1a0), hex(0xffb020), hex(0x5a2a00), 2.5f);
}

void paintChocolate(Image& img) {
    Sdf box = roundBox({35, 35}, {31, 31}, 7);
    glow(img, translate(box, {0, 2.5f}), {0, 0, 0, 0.35f}, 3);
    fill(img, offset(box, 2.0f), hex(0x2a130a));
    fill(img, box, hex(0x5a2e18));
    for (int i = 0; i < 4; ++i) {
        // Segments span 7 to 32 and 38 to 63 in both directions. The 6 pixels between them and the
        // 3 at the sides leave the darker base showing as grooves.
        V2 c{i % 2 ? 50.5f : 19.5f, i / 2 ? 50.5f : 19.5f};
        Sdf seg = roundBox(c, {12.5f, 12.5f}, 3.5f);
        fillVertical(img, seg, hex(0x8a4e2c), hex(0x5e3019), c.y - 12, c.y + 12);
        fill(img, intersect(seg, roundBox(c - V2{0, 9.5f}, {10.5f, 1.6f}, 1.2f)),
             hex(0xc88a5e, 0.7f));
        fill(img, intersect(seg, roundBox(c + V2{0, 10.5f}, {11, 1.4f}, 1)), hex(0x2a130a, 0.6f));
    }
}

void paintChocolateSource(Image& img) {
    Sdf pot = unite(roundBox({35, 44}, {25, 18}, 10), roundBox({35, 26}, {29, 6}, 5));
    glossy(img, pot, {hex(0x8a6a5a), 2.4f, 0.35f, 0.3f});
    // Molten chocolate spilling over the rim.
    Sdf melt =
        unite(roundBox({35, 24}, {25, 5}, 5),
              unite(capsule({20, 26}, {20, 40}, 4.2f),
                    unite(capsule({33, 26}, {33, 47}, 4.6f), capsule({48, 26}, {48, 36}, 4))));
    fill(img, offset(melt, 1.4f), hex(0x2a130a));
    fill(img, melt, [](V2 p, float) {
        return mix(hex(0x8a4a26), hex(0x4e2412), std::clamp((p.y - 18) / 30, 0.0f, 1.0f));
    });
    fill(img, capsule({24, 22}, {40, 22}, 1.4f), hex(0xd79a6a, 0.8f));
    fill(img, circle({33, 44}, 1.8f), hex(0xd79a6a, 0.7f));
    // Bubbles on top tell it keeps making chocolate.
    fill(img, circle({27, 14}, 3.5f), hex(0x6e3a1c));
    fill(img, circle({41, 11}, 4.5f), hex(0x6e3a1c));
    fill(img, circle({40, 10}, 1.4f), hex(0xd79a6a));
    fill(img, circle({26, 13}, 1.1f), hex(0xd79a6a));
}

// Both states share the ears, head and muzzle, and the flag changes the fur tone, eyes, mouth and
// cheeks. The ears come before the head so that it overlaps their inner edges.
void paintBear(Image& img, bool asleep) {
    Color fur = asleep ? hex(0x9a7a66) : hex(0xb07445);
    glossy(img, circle({14, 16}, 9), {fur, 2.2f, 0.25f, 0.0f});
    glossy(img, circle({56, 16}, 9), {fur, 2.2f, 0.25f, 0.0f});
    fill(img, circle({14, 16}, 4.5f), hex(0xf0c8a8));
    fill(img, circle({56, 16}, 4.5f), hex(0xf0c8a8));
    glossy(img, ellipse({35, 38}, 28, 26), {fur, 2.4f, 0.35f, 0.35f});
    fill(img, ellipse({35, 47}, 13, 10), hex(0xf4d8bc));
    fill(img, ellipse({35, 42}, 5, 3.4f), hex(0x2a1a14));
    fill(img, circle({33.5f, 41}, 1.1f), hex(0xffffff, 0.8f));
    fill(img, capsule({35, 44}, {35, 49}, 1.0f), hex(0x2a1a14));
    if (asleep) {
        // A closed eye is the lower arc of a ring: the box keeps y 33 to 39, and the ring's centre
        // is at 33.
        fill(img, intersect(outline(circle({24, 33}, 5), 2.0f), roundBox({24, 36}, {7, 3}, 0)),
             hex(0x2a1a14));
        fill(img, intersect(outline(circle({46, 33}, 5), 2.0f), roundBox({46, 36}, {7, 3}, 0)),
             hex(0x2a1a14));
        fill(img, ellipse({35, 53}, 3.2f, 2.4f), hex(0x6a3a2a));
        drawLabel(img, "z", {57, 28}, 15, hex(0xffffff), hex(0xc8e4ff), hex(0x2a4a7a), 1.8f);
        drawLabel(img, "z", {64, 19}, 11, hex(0xffffff), hex(0xc8e4ff), hex(0x2a4a7a), 1.5f);
    } else {
        fill(img, ellipse({24, 32}, 4, 5), hex(0x1a1010));
        fill(img, ellipse({46, 32}, 4, 5), hex(0x1a1010));
        fill(img, circle({25.2f, 30.4f}, 1.5f), hex(0xffffff));
        fill(img, circle({47.2f, 30.4f}, 1.5f), hex(0xffffff));
        fill(img, intersect(outline(circle({35, 48}, 5), 1.6f), roundBox({35, 53}, {7, 2.6f}, 0)),
             hex(0x2a1a14));
        fill(img, ellipse({18, 44}, 3.5f, 2.2f), hex(0xff8a8a, 0.5f));
        fill(img, ellipse({52, 44}, 3.5f, 2.2f), hex(0xff8a8a, 0.5f));
    }
}

void paintMachine(Image& img) {
    Sdf box = roundBox({35, 37}, {30, 28}, 8);
    glossy(img, box, {hex(0x8fa3b8), 2.4f, 0.35f, 0.3f});
    // The hole is cut after the disc and teeth are joined. The dark outline then grows 1.4 into
    // it, from radius 5.5 to 4.1, and the axle of radius 2.5 leaves a thin ring of the machine
    // visible.
    Sdf gear = subtract(unite(circle({35, 38}, 14), star({35, 38}, 19, 13.5f, 8, 0, 2.0f)),
                        circle({35, 38}, 5.5f));
    fill(img, offset(gear, 1.4f), hex(0x2a3440));
    fillVertical(img, gear, hex(0xf4d27a), hex(0xc48a2a), 19, 57);
    fill(img, circle({35, 38}, 2.5f), hex(0x2a3440));
    for (int i = 0; i < 2; ++i) {
        V2 c{i ? 58.0f : 12.0f, 14};
        fill(img, circle(c, 4.2f), hex(0x2a3440));
        fill(img, circle(c, 3.0f), i ? hex(0x4be05a) : hex(0xff4a3a));
        fill(img, circle(c - V2{1, 1}, 1.0f), hex(0xffffff, 0.9f));
    }
    fill(img, roundBox({35, 62}, {14, 2}, 2), hex(0x2a3440, 0.7f));
}

void paintCherries(Image& img) {
    // Both dark outlines come before both green stems. Painting one stem completely and then the
    // other would draw the second outline across the first stem where they meet at (38, 10).
    fill(img, offset(capsule({24, 42}, {38, 10}, 1.6f), 1.2f), hex(0x2a3a10));
    fill(img, offset(capsule({48, 44}, {38, 10}, 1.6f), 1.2f), hex(0x2a3a10));
    fill(img, capsule({24, 42}, {38, 10}, 1.6f), hex(0x6a9a2a));
    fill(img, capsule({48, 44}, {38, 10}, 1.6f), hex(0x6a9a2a));
    Sdf leaf = rotateAbout(ellipse({47, 11}, 10, 4.5f), {47, 11}, -20);
    fill(img, offset(leaf, 1.4f), hex(0x1e5a14));
    fillVertical(img, leaf, hex(0x8ae05a), hex(0x3a9a2a), 6, 16);
    glossy(img, circle({22, 49}, 14), {hex(0xe8203a), 2.4f, 0.35f, 0.65f});
    glossy(img, circle({48, 51}, 14), {hex(0xe8203a), 2.4f, 0.35f, 0.65f});
}

void paintStrawberry(Image& img) {
    Sdf berry = offset(polygon({{10, 24}, {60, 24}, {35, 64}}), 0);
    // Growing the triangle by 4 rounds its corners, while the two circles make the shoulders and
    // the next line fills out the middle. They are joined first so that the gloss treats them as
    // one berry.
    berry = unite(unite(circle({21, 30}, 12), circle({49, 30}, 12)), offset(berry, 4));
    berry = unite(berry, circle({35, 34}, 16));
    glossy(img, berry, {hex(0xf23a48), 2.4f, 0.35f, 0.5f});
    static const float seeds[][2] = {{22, 31}, {35, 29}, {48, 31}, {28, 40},
                                     {42, 40}, {35, 50}, {17, 24}, {53, 24}};
    for (auto& s : seeds) {
        fill(img, ellipse({s[0], s[1]}, 1.4f, 2.1f), hex(0xffe27a));
    }
    Sdf leaves = star({35, 18}, 15, 5, 5, 0, 2.0f);
    fill(img, offset(leaves, 1.5f), hex(0x1e5a14));
    fillVertical(img, leaves, hex(0x8ae05a), hex(0x3a9a2a), 6, 30);
    fill(img, offset(capsule({35, 14}, {37, 5}, 1.8f), 1.0f), hex(0x1e5a14));
    fill(img, capsule({35, 14}, {37, 5}, 1.8f), hex(0x6aba3a));
}

// The bonus's award piece: a falling comet, a white-hot four-pointed spark with a golden trail
// streaming up behind it (it drops from the top of the screen).
void paintAward(Image& img) {
    Sdf trail = polygon({{27, 38}, {43, 38}, {52, 2}, {18, 2}});
    fill(img, trail, [](V2 p, float) {
        // Here t is 0 at the head, y = 38, and 1 at the top, y = 2. Going up, the green part falls
        // from 0.85 to 0.6, turning gold to orange, and the opacity falls from 0.75 to nothing.
        float t = std::clamp((38 - p.y) / 36.0f, 0.0f, 1.0f);
        return Color{1.0f, 0.85f - 0.25f * t, 0.3f, 0.75f * (1 - t)};
    });
    fill(img, polygon({{31, 38}, {39, 38}, {42, 8}, {28, 8}}), [](V2 p, float) {
        float t = std::clamp((38 - p.y) / 30.0f, 0.0f, 1.0f);
        return Color{1, 1, 1, 0.8f * (1 - t)};
    });
    glow(img, circle({35, 44}, 10), hex(0xfff2a0, 0.95f), 12);
    Sdf spark = star({35, 44}, 24, 6.5f, 4, 0, 1.0f);
    fill(img, offset(spark, 1.8f), hex(0xe07a00));
    fillVertical(img, spark, hex(0xffffff), hex(0xffe066), 20, 68);
    fill(img, circle({35, 44}, 6), hex(0xffffff));
    fill(img, sparkle({57, 58}, 6), hex(0xffffff, 0.9f));
    fill(img, sparkle({13, 56}, 5), hex(0xffffff, 0.8f));
}

Image fruitExit() {
    // This canvas is 56 x 44, not a cell frame, so it has to be placed by its own size. The two
    // chevrons point down, 15 pixels apart, and the gradient starts afresh for each.
    Image img(56, 44);
    for (int i = 0; i < 2; ++i) {
        float y = 8.0f + i * 15;
        Sdf chev = offset(
            polygon({{6, y}, {28, y + 12}, {50, y}, {50, y + 8}, {28, y + 20}, {6, y + 8}}), 1.5f);
        glow(img, chev, hex(0x9aff7a, 0.6f), 4);
        fill(img, offset(chev, 1.8f), hex(0x1a6a1a));
        fillVertical(img, chev, hex(0xe4ffb0), hex(0x4ad13a), y, y + 20);
    }
    return img;
}

}  // namespace

// Colour 6 has no case of its own and shares the default, so an invalid number also comes out blue
// without any sign of an error.
Color pieceColor(int colour) {
    switch (colour) {
        case 1:
            return hex(0xffd21f);  // yellow
        case 2:
            return hex(0xb24ee6);  // purple
        case 3:
            return hex(0xf0343e);  // red
        case 4:
            return hex(0xff8a1c);  // orange
        case 5:
            return hex(0x3ccc3a);  // green
        default:
            return hex(0x2f8cf2);  // blue
    }
}

// The shapes are written in the coordinates of the 70 pixel frame, and sc brings them to size k. A
// new case must go through sc as well, or it will be right only at k = 1.
Sdf pieceShape(int colour, float k) {
    switch (colour) {
        case 1:
            return sc(flower(), k);  // flower
        case 2:
            return sc(offset(polygon({{35, 5}, {60, 34}, {35, 63}, {10, 34}}), 3.5f),
                      k);  // diamond
        case 3:
            return sc(heart({35, 37}, 64), k);  // heart
        case 4:
            return sc(roundBox(kC, {25, 25}, 8), k);  // square
        case 5:
            return sc(regular({35, 39}, 34, 3, 0, 7.5f), k);  // triangle
        default:
            return sc(circle(kC, 27), k);  // circle
    }
}

// Types 1 to 6 are colours, whose look is chosen by power; other types are specials and board
// elements. The result isn't always one cell in size: powers 3 and 4 on a colour give a canvas of
// 100 * k, so callers should place pictures by their centre.
Image pieceImage(int type, int power, float k) {
    Image img = frame(k);
    if (type >= 1 && type <= 6) {
        switch (power) {
            case 1:
                paintAreaBomb(img, type, k);
                return img;
            case 2:
                paintColourBomb(img, k);
                return img;
            case 7:
                paintCountdown(img, type, k);
                return img;
            default:
                break;
        }
        // Power 4 gives the horizontal form and 3 the vertical one. The beam, 84 long and centred
        // on 100, spans 8 to 92, and the 70 pixel piece is placed at 15 to 85, so the beam's arrow
        // ends show beyond it.
        if (power == 3 || power == 4) {
            Image beam = stripeBeam(power == 4);
            Image out(static_cast<int>(100 * k), static_cast<int>(100 * k));
            out.drawScaled(beam, 50 * k, 50 * k, k);
            Image piece = frame(k);
            paintPlain(piece, type, k);
            piece.draw(stripes(type, power == 4, k), 0, 0);
            out.draw(piece, static_cast<int>(15 * k), static_cast<int>(15 * k));
            return out;
        }
        // Power 0 and powers without a case above end here as the plain piece.
        paintPlain(img, type, k);
        return img;
    }
    // Several painters below use fixed 70 pixel coordinates, so other sizes are painted at full
    // size and then resampled. The inner call has k = 1 and skips this branch, so the recursion
    // goes one level deep.
    if (k != 1.0f) {
        Image base = pieceImage(type, power, 1.0f);
        Image out = frame(k);
        out.drawScaled(base, 35 * k, 35 * k, k);
        return out;
    }
    switch (type) {
        case 8:
            paintColourBomb(img, k);
            break;
        case 11:
            paintCherries(img);
            break;
        case 12:
            paintStrawberry(img);
            break;
        case 99:
            paintMeringue(img);
            break;
        case 100:
        case 101:
        case 102:
        case 103:
        case 104:
            paintBlocker(img, type - 99);
            break;
        case 105:
            paintBox(img);
            break;
        case 106:
            paintChocolate(img);
            break;
        case 107:
            paintChocolateSource(img);
            break;
        case 109:
            paintBear(img, power == 20);
            break;
        case 110:
            paintMachine(img);
            break;
        // An unknown type isn't reported; the frame comes back with nothing painted on it.
        default:
            break;
    }
    return img;
}

void addPieceArt(Registry& r) {
    for (int c = 1; c <= 6; ++c) {
        std::string n = std::to_string(c);
        // The painters copy c, because a reference to the loop variable would be invalid once the
        // loop ends.
        r.put("candy" + n + ".png", [c] { return pieceImage(c, 0); });
        r.put("candy" + n + "_bz.png", [c] { return pieceImage(c, 1); });
        r.put("candy" + n + "_dl.png", [c] { return pieceImage(c, 7); });
        r.put("stripes" + n + "_h.png", [c] { return stripes(c, true); });
        r.put("stripes" + n + "_s.png", [c] { return stripes(c, false); });
    }
    // With power 2 the colour number isn't used, so any type from 1 to 6 would give this same
    // picture.
    r.put("candy8.png", [] { return pieceImage(1, 2); });
    r.put("images/super_light_h.png", [] { return stripeBeam(true); });
    r.put("images/super_light_s.png", [] { return stripeBeam(false); });
    r.put("j5.png", [] { return plusFive(); });
    r.put("k_bz.png", [] {
        Image i = frame();
        paintLock(i);
        return i;
    });
    r.put("k_bzz.png", [] {
        Image i = frame();
        paintCover(i);
        return i;
    });
    // The cover is painted first so that the chains and padlock lie on top of the glass.
    r.put("k_bz_bzz.png", [] {
        Image i = frame();
        paintCover(i);
        paintLock(i);
        return i;
    });
    r.put("xr.png", [] { return pieceImage(11, 0); });
    r.put("cm.png", [] { return pieceImage(12, 0); });
    r.put("k_wx.png", [] { return pieceImage(99, 0); });
    r.put("k_nl.png", [] { return pieceImage(100, -2); });
    // Type 100 above is the single layer block, so the suffixes 1 to 4 stand for two to five
    // layers. The power of -2 has no effect on them.
    for (int i = 1; i <= 4; ++i)
        r.put("k_nl_" + std::to_string(i) + ".png", [i] { return pieceImage(100 + i, -2); });
    r.put("box.png", [] { return pieceImage(105, -2); });
    r.put("K_qkl.png", [] { return pieceImage(106, -2); });
    r.put("qiaokeliji.png", [] { return pieceImage(107, -2); });
    r.put("dog.png", [] { return pieceImage(109, -2); });
    r.put("dog_sleep.png", [] { return pieceImage(109, 20); });
    r.put("machine.png", [] { return pieceImage(110, -2); });
    r.put("zhenzi.png", [] {
        Image i = frame();
        paintAward(i);
        return i;
    });
    r.put("fruitEnd.png", [] { return fruitExit(); });
}

}  // namespace assetgen
