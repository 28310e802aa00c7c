// Bitmap fonts (AngelCode BMFont text format + one PNG page) baked from the TrueType faces,
// and the character-map digit images of the floating scores.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "art.h"
#include "generate.h"
#include "parallel.h"
#include "plist_writer.h"
#include "text.h"

namespace assetgen {

namespace {

// How much `glyphSet` puts into a font. Digits is 0 to 9 and the space. The other two start from
// printable ASCII and the multiplication sign; Ascii then adds the characters of the strings named
// in `keys`, All those of every string.
enum class Glyphs { Digits, Ascii, All };

struct FontStyle {
    std::string path;  // "font/font_button.fnt"
    float px;          // pixel height of the em at scale 2
    Glyphs glyphs;
    std::vector<std::string> keys;  // for Ascii fonts: the strings whose characters they also carry
    // `top` and `bottom` are the ends of the vertical gradient inside the glyph, `line` is the
    // outline around it.
    Color top, bottom, line;
    // In pixels. It also widens the margin around each glyph and its advance, so changing it
    // alters the spacing of the text.
    float lineWidth;
    // Opacity of the black shadow; 0 leaves the shadow out.
    float shadow;
};

// The entries are filled by position, so their order must match the fields of `FontStyle`.
std::vector<FontStyle> styles() {
    return {
        {"font/font_bomb.fnt",
         26,
         Glyphs::Digits,
         {},
         hex(0xffffff),
         hex(0xffe9a0),
         hex(0x1a0a0a),
         2.5f,
         0.0f},
        {"font/font_step.fnt",
         28,
         Glyphs::Ascii,
         {"checkin_claimed"},
         hex(0xffffff),
         hex(0xfff0c0),
         hex(0x3a1a5a),
         3.0f,
         0.3f},
        {"font/font_button.fnt",
         30,
         Glyphs::All,
         {},
         hex(0xffffff),
         hex(0xf0f0f0),
         hex(0x000000, 0.45f),
         2.5f,
         0.25f},
        {"font/font_banner.fnt",
         30,
         Glyphs::All,
         {},
         hex(0xfff6b0),
         hex(0xffb52a),
         hex(0x6a2a08),
         3.0f,
         0.35f},
        {"font/font_success.fnt",
         56,
         Glyphs::Ascii,
         {"ts_level_complete"},
         hex(0xfffbd0),
         hex(0xffa81a),
         hex(0x7a2e00),
         4.5f,
         0.4f},
        {"font/font_fail.fnt",
         56,
         Glyphs::Ascii,
         {"ts_level_fail"},
         hex(0xe8f6ff),
         hex(0x7ab8f0),
         hex(0x1a2a5a),
         4.5f,
         0.4f},
        {"font/font_noswap.fnt",
         32,
         Glyphs::Ascii,
         {"ts_no_swap_fruit"},
         hex(0xffffff),
         hex(0xffe0f8),
         hex(0x6a1a7a),
         3.0f,
         0.3f},
    };
}

// key -> value of both strings files, parsed leniently (only for collecting characters).
std::map<std::string, std::vector<std::string>> readStrings(const std::string& dir) {
    // Values are appended, not replaced, so a key found in both files keeps both texts and the
    // font covers both languages.
    std::map<std::string, std::vector<std::string>> out;
    for (const char* file : {"Localized_en", "Localized_zh"}) {
        // A file that cannot be opened simply yields no lines; the fonts are then baked without
        // its characters.
        std::ifstream f(dir + "/" + file, std::ios::binary);
        std::string line;
        while (std::getline(f, line)) {
            // Drops the whole line when a marker occurs anywhere in it, even after a value.
            if (line.find("/*") != std::string::npos || line.find("////") != std::string::npos)
                continue;
            // Splits at the first equals sign; later ones stay in the value.
            auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            std::string key = line.substr(0, eq), value = line.substr(eq + 1);
            // Also handles a string made up only of trimmed characters: the first erase empties
            // it, and on the empty string npos + 1 wraps to 0, so the second has nothing to
            // remove.
            auto trim = [](std::string s, const char* chars) {
                s.erase(0, s.find_first_not_of(chars));
                s.erase(s.find_last_not_of(chars) + 1);
                return s;
            };
            key = trim(trim(key, " \t"), "\"");
            // Peels from the outside in: blanks, then the semicolon, then the quotes, so ` "Hi";`
            // becomes `Hi`. A trailing carriage return would stop this early, but the quote and
            // semicolon left over are ASCII that the set holds anyway, and `glyphSet` skips codes
            // below 32.
            value = trim(trim(trim(value, " \t"), ";"), "\"");
            out[key].push_back(value);
        }
    }
    return out;
}

// The ordered set removes duplicates and fixes the order of the glyphs, which keeps the output the
// same from run to run.
std::set<uint32_t> glyphSet(const FontStyle& st,
                            const std::map<std::string, std::vector<std::string>>& strings) {
    std::set<uint32_t> set;
    if (st.glyphs == Glyphs::Digits) {
        for (uint32_t c = '0'; c <= '9'; ++c) set.insert(c);
        set.insert(' ');
        return set;
    }
    for (uint32_t c = 32; c < 127; ++c) set.insert(c);
    set.insert(0xd7);  // ×
    for (const auto& [key, values] : strings) {
        bool wanted = st.glyphs == Glyphs::All ||
                      std::find(st.keys.begin(), st.keys.end(), key) != st.keys.end();
        if (!wanted) continue;
        for (const auto& v : values)
            for (uint32_t cp : utf8Decode(v))
                if (cp >= 32) set.insert(cp);
    }
    return set;
}

// One rendered glyph. `xoff` counts from the pen position and `yoff` from the top of the text
// line, as the font file expects. A glyph without ink keeps an empty image and only moves the pen.
struct Baked {
    uint32_t cp;
    Image img;
    int xoff, yoff, advance;
};

// Smallest power of two that holds `v`, but at least 64: 65 gives 128 and 300 gives 512.
int pow2(int v) {
    int p = 64;
    while (p < v) p *= 2;
    return p;
}

}  // namespace

// Paints one glyph's field with the style; used by the fonts and the score digits. `bolder`
// thickens the strokes by that many pixels (the CJK face has no bold weight).
Image paintGlyph(const FontFace::Field& f, Color top, Color bottom, Color line, float lineW,
                 float shadow, float yTop, float yBottom, float bolder = 0) {
    // The image has the size of the field, so shadow and outline show only as far as the padding
    // chosen by the caller reaches. `yTop` and `yBottom` are rows of this image, not of the text
    // line.
    Image img(f.w, f.h);
    TextField tf;
    tf.w = f.w;
    tf.h = f.h;
    tf.d = f.d;
    auto shape = textShape(tf, {f.w / 2.0f, f.h / 2.0f});
    // Comes before the outline and the shadow, which then grow from the thickened shape instead of
    // being partly covered by it.
    if (bolder > 0) shape = offset(shape, bolder);
    // Painted back to front: shadow, outline, fill. The shadow starts from the outlined shape, so
    // it shows beyond the outline.
    if (shadow > 0) glow(img, translate(offset(shape, lineW), {0, 2.0f}), {0, 0, 0, shadow}, 1.5f);
    if (lineW > 0) fill(img, offset(shape, lineW), line);
    fillVertical(img, shape, top, bottom, yTop, yBottom);
    return img;
}

void generateFonts(BuildContext& ctx) {
    const Fonts& fonts = Fonts::get();
    // Both faces are needed, as the code below uses them without further checks. This leaves
    // before anything is written, the score digits included.
    if (!fonts.bold || !fonts.cjk) {
        ctx.fail("TrueType fonts missing: install fonts-dejavu-core and fonts-wqy-microhei");
        return;
    }
    auto strings = readStrings(ctx.stringsDir);
    for (const auto& st : styles()) {
        auto set = glyphSet(st, strings);
        // Margin around each glyph for outline and shadow: a line width of 2.5 gives 6 pixels, 4.5
        // gives 8.
        int pad = static_cast<int>(std::ceil(st.lineWidth)) + 3;
        int asc = 0, desc = 0, gap = 0;
        // Baseline and line height come from the bold face alone, so Latin and Chinese glyphs
        // share one baseline. Subtracting `desc` adds the part below it.
        fonts.bold->vMetrics(&asc, &desc, &gap);
        float scale = fonts.bold->scaleForPixelHeight(st.px);
        int base = static_cast<int>(std::lround(asc * scale));
        int lineHeight = static_cast<int>(std::lround((asc - desc) * scale)) + 2;
        // The gradient spans the capital height, not each glyph's own box, so colours line up
        // along a word. At 30 px it starts 21.6 px above the baseline.
        float capTop = base - st.px * 0.72f, capBottom = static_cast<float>(base);
        std::vector<uint32_t> cps(set.begin(), set.end());
        std::vector<Baked> baked(cps.size());
        // Each task writes only its own slot of the presized `baked`, so no lock is needed and the
        // order stays that of `cps`, however the work is scheduled.
        parallelFor(cps.size(), [&](size_t gi) {
            uint32_t cp = cps[gi];
            const FontFace* face = fonts.pick(cp);
            // Glyphs from the CJK face are drawn 5 % larger than the nominal size.
            float s = face->scaleForPixelHeight(st.px) * (face == fonts.cjk.get() ? 1.05f : 1.0f);
            int adv = 0, lsb = 0;
            face->hMetrics(cp, &adv, &lsb);
            // The advance gains 0.6 of the line width so that neighbouring outlines do not crowd
            // each other: 1.5 px at a width of 2.5, before rounding.
            Baked b{cp, Image(), 0, 0,
                    static_cast<int>(std::lround(adv * s + st.lineWidth * 0.6f))};
            // The space gets no image but is still listed with its advance; without the entry,
            // words would run together.
            if (cp != ' ') {
                auto field = face->glyphField(cp, s, pad);
                if (field.w > 0) {
                    b.xoff = field.x0;
                    // `y0` is relative to the baseline, so adding `base` turns it into a distance
                    // from the top of the line.
                    b.yoff = base + field.y0;
                    // Chinese strokes as heavy as the bold Latin ones beside them, outline
                    // included.
                    float bolder = face == fonts.cjk.get() ? st.px / 26.0f : 0.0f;
                    // The gradient limits are in line coordinates; subtracting `yoff` moves them
                    // into this glyph's image.
                    b.img = paintGlyph(field, st.top, st.bottom, st.line, st.lineWidth, st.shadow,
                                       capTop - b.yoff, capBottom - b.yoff, bolder);
                }
            }
            baked[gi] = std::move(b);
        });
        // Two pages when the font carries Chinese: Latin glyphs on the first, the rest on the
        // second, so a game shown in English never decodes or uploads the larger page.
        std::vector<int> pageOf(baked.size(), 0);
        // The split is by code point, not by face. The multiplication sign, 0xd7, stays on the
        // first page, while typographic marks from 0x2000 up go to the second.
        for (size_t i = 0; i < baked.size(); ++i) pageOf[i] = baked[i].cp >= 0x2000 ? 1 : 0;
        const int pageCount = std::count(pageOf.begin(), pageOf.end(), 1) > 0 ? 2 : 1;
        std::string fnt = ctx.out + "/" + st.path;
        std::string stem = st.path.substr(st.path.find_last_of('/') + 1);
        // Cuts the four characters of ".fnt", so "font/font_button.fnt" leads to "font_button".
        stem = stem.substr(0, stem.size() - 4);
        std::vector<std::string> pngNames;
        std::vector<std::array<int, 2>> pos(baked.size());
        int commonW = 0, commonH = 0;
        for (int p = 0; p < pageCount; ++p) {
            // Shelf packing, tallest first, then by code point.
            std::vector<size_t> order;
            for (size_t i = 0; i < baked.size(); ++i)
                if (pageOf[i] == p) order.push_back(i);
            // With the tallest first, the glyph that opens a shelf sets its height and little
            // space is lost beside it. The tie on code point makes the layout repeatable.
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                if (baked[a].img.height() != baked[b].img.height())
                    return baked[a].img.height() > baked[b].img.height();
                return baked[a].cp < baked[b].cp;
            });
            long area = 0;
            for (size_t i : order)
                area += static_cast<long>(baked[i].img.width() + 1) * (baked[i].img.height() + 1);
            // The glyph area, one pixel of gap included, plus 20 % for waste, as the side of a
            // square. An area of 100000 gives 346, rounded up to 512.
            int W = pow2(static_cast<int>(std::sqrt(area * 1.2)));
            int x = 1, y = 1, shelf = 0;
            for (size_t i : order) {
                const Image& g = baked[i].img;
                // Starts a new shelf when the glyph and its one-pixel gap no longer fit. With a
                // width of 64 and glyphs 30 wide, the first sits at 1, the second at 32, and the
                // third would reach 94, so it moves down. The gaps stop filtering from picking up
                // a neighbour's pixels.
                if (x + g.width() + 1 > W) {
                    x = 1;
                    y += shelf + 1;
                    shelf = 0;
                }
                pos[i] = {x, y};
                x += g.width() + 1;
                shelf = std::max(shelf, g.height());
            }
            // Only as tall as the shelves: the renderer clamps and has no mipmaps, so a page of any
            // height draws the same, and the rows below the last shelf would only be decoded and
            // kept as texture.
            int H = y + shelf + 1;
            Image page(W, H);
            for (size_t i : order) page.draw(baked[i].img, pos[i][0], pos[i][1]);
            // The first page keeps the plain name and the second gets "_1". `pngNames` is filled
            // in page order because the page lines below use its index as the id.
            std::string pngName = stem + (p == 0 ? "" : "_" + std::to_string(p)) + ".png";
            std::string pngPath = fnt.substr(0, fnt.find_last_of('/') + 1) + pngName;
            makeParentDirs(pngPath);
            // 64 steps per channel: no visible banding at text sizes, pages about 15 % smaller.
            if (!writePng(pngPath, page, false, 64)) ctx.fail("cannot write " + pngPath);
            pngNames.push_back(pngName);
            // The common size is the largest page's; each glyph lies within its own page.
            commonW = std::max(commonW, W);
            commonH = std::max(commonH, H);
        }

        std::ostringstream o;
        o << "info face=\"" << fonts.bold->name() << "\" size=" << static_cast<int>(st.px)
          << " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 "
             "spacing=1,1 outline="
          << static_cast<int>(std::ceil(st.lineWidth)) << "\n";
        o << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << commonW
          << " scaleH=" << commonH << " pages=" << pageCount << " packed=0\n";
        for (int p = 0; p < pageCount; ++p)
            o << "page id=" << p << " file=\"" << pngNames[p] << "\"\n";
        o << "chars count=" << baked.size() << "\n";
        // `baked`, `pos` and `pageOf` share one index, so none of them may be reordered on its
        // own; packing sorts a separate list of indices for that reason.
        for (size_t i = 0; i < baked.size(); ++i) {
            const auto& b = baked[i];
            o << "char id=" << b.cp << " x=" << pos[i][0] << " y=" << pos[i][1]
              << " width=" << b.img.width() << " height=" << b.img.height() << " xoffset=" << b.xoff
              << " yoffset=" << b.yoff << " xadvance=" << b.advance << " page=" << pageOf[i]
              << " chnl=15\n";
        }
        std::vector<std::string> kerns;
        for (uint32_t a : set)
            for (uint32_t b : set) {
                // Kerning is read from the bold face, so only pairs of printable ASCII without the
                // space are tried. That also limits the work to at most 94 x 94 pairs, however
                // many Chinese characters the set holds.
                if (a >= 127 || b >= 127 || a == ' ' || b == ' ') continue;
                int k = static_cast<int>(std::lround(fonts.bold->kern(a, b) * scale));
                // Pairs that round to zero pixels have no effect and would only lengthen the file.
                if (k != 0)
                    kerns.push_back("kerning first=" + std::to_string(a) + " second=" +
                                    std::to_string(b) + " amount=" + std::to_string(k));
            }
        // The count has to stand before the lines it counts, which is why they are collected
        // first.
        o << "kernings count=" << kerns.size() << "\n";
        for (const auto& k : kerns) o << k << "\n";
        writeText(fnt, o.str());
    }

    // Floating score digits: one strip of ten 36 x 48 cells ('0'..'9') per piece colour, bold
    // enough to read over the pieces.
    for (const auto& e : ctx.entries) {
        if (e.kind != "charmap") continue;
        int colour = 1;
        // The first digit anywhere in the name picks the colour, one in a folder name included.
        // Without a digit it is 1, and the clamp turns 0 into 1 and 7 to 9 into 6.
        auto digit = e.name.find_first_of("0123456789");
        if (digit != std::string::npos) colour = e.name[digit] - '0';
        Color c = pieceColor(std::clamp(colour, 1, 6));
        const int cw = 36, ch = 48;
        Image strip(cw * 10, ch);
        float px = 44;
        float s = fonts.bold->scaleForPixelHeight(px);
        int asc = 0, desc = 0, gap = 0;
        fonts.bold->vMetrics(&asc, &desc, &gap);
        for (int d = 0; d < 10; ++d) {
            auto field = fonts.bold->glyphField('0' + d, s, 6);
            int adv = 0, lsb = 0;
            fonts.bold->hMetrics('0' + d, &adv, &lsb);
            float capH = px * 0.73f;
            // Centres the digits by capital height: 44 x 0.73 is 32.1, so the baseline lies at 24
            // + 16.1, about row 40 of 48.
            float baseline = ch / 2.0f + capH / 2;
            // The baseline cancels out of both gradient limits, leaving `-capH - y0` and `-y0`:
            // the top of the capitals and the baseline as rows of the glyph image.
            Image g = paintGlyph(field, lighten(c, 0.75f), c, darken(c, 0.65f), 3.2f, 0.0f,
                                 baseline - capH - (baseline + field.y0),
                                 baseline - (baseline + field.y0));
            // Centred by advance rather than by ink, so a narrow digit keeps the side spacing the
            // face gives it. `x0` then moves from the pen position to the left edge of the padded
            // image.
            int gx = d * cw + static_cast<int>(std::lround(cw / 2.0f - (adv * s) / 2)) + field.x0;
            int gy = static_cast<int>(std::lround(baseline)) + field.y0;
            // Each digit goes through a cell of its own, so margins or outline wider than 36 px
            // are cut off and do not spill into the next digit.
            Image cell(cw, ch);
            cell.draw(g, gx - d * cw, gy);
            strip.draw(cell, d * cw, 0);
        }
        std::string path = ctx.out + "/" + e.name;
        makeParentDirs(path);
        if (!writePng(path, strip)) ctx.fail("cannot write " + path);
    }
}

}  // namespace assetgen
