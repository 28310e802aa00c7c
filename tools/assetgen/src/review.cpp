// Review pictures outside the runtime tree: a contact sheet of every frame with its name,
// and a preview of a board laid out as the level scene lays it out.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "art.h"
#include "font_subset.h"
#include "generate.h"
#include "plist_writer.h"
#include "text.h"

namespace assetgen {

namespace {

// Centres the text on c and shrinks it where needed to keep to maxW.
void caption(Image& img, const std::string& text, V2 c, float px, float maxW) {
    // Painted on a small picture first: a shape filled over the whole sheet would be slow.
    TextField tf = textField(text, px, 3, false);
    // Scales down but never up: a field 306 wide with maxW 150 gives 150 / 300 = 0.5. The inner
    // max keeps a very narrow field from dividing by zero or a negative width.
    float s = std::min(1.0f, maxW / std::max(1.0f, tf.w - 6.0f));
    // The cast cuts off fractions, and the two extra pixels make up for that.
    Image label(static_cast<int>(tf.w * s) + 2, static_cast<int>(tf.h * s) + 2);
    fill(label, textShape(tf, {label.width() / 2.0f, label.height() / 2.0f}, s), hex(0xffffff));
    img.draw(label, static_cast<int>(c.x - label.width() / 2.0f),
             static_cast<int>(c.y - label.height() / 2.0f));
}

// items: (sheet or empty, name). Each cell shows the picture scaled to fit, with its name.
Image contactSheet(const std::vector<std::pair<std::string, std::string>>& items,
                   const std::string& title, int cols, int cw) {
    const Registry& reg = registry();
    // Cells are 20 pixels taller than wide, which leaves room below the picture for two lines of
    // caption.
    const int ch = cw + 20;
    // Rounds up, so a partly filled last row still gets its space: 41 items in 10 columns give 50
    // / 10 = 5 rows.
    int rows = static_cast<int>(items.size() + cols - 1) / cols;
    // The extra 40 pixels at the top hold the title, and the cell positions below add the same 40.
    Image sheet(cols * cw, rows * ch + 40);
    // A checkerboard of 12-pixel squares makes the transparent parts of a picture visible.
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            sheet.at(x, y) = ((x / 12 + y / 12) % 2) ? hex(0x3a3f58) : hex(0x30344a);
    caption(sheet, title, {sheet.width() / 2.0f, 20}, 22, static_cast<float>(sheet.width()));
    for (size_t i = 0; i < items.size(); ++i) {
        int cx = static_cast<int>(i % cols) * cw, cy = static_cast<int>(i / cols) * ch + 40;
        // Items hold the sheet first, but paint takes the name first.
        Image art = reg.paint(items[i].second, items[i].first);
        // Large pictures shrink to leave a 16-pixel margin and small ones keep their size: in a
        // 156-pixel cell a 280-pixel picture gets 140 / 280 = 0.5.
        float s = std::min(1.0f, (cw - 16.0f) / std::max(art.width(), art.height()));
        sheet.drawScaled(art, cx + cw / 2.0f, cy + (cw - 8) / 2.0f, s);
        caption(sheet, items[i].second, {cx + cw / 2.0f, cy + cw - 2.0f}, 15, cw - 8.0f);
        // Frames get a second, smaller line with the base name of their sheet, so
        // share/candy/share/candy.plist shows as candy. Picture files have an empty sheet and skip
        // it.
        if (!items[i].first.empty())
            caption(sheet, std::filesystem::path(items[i].first).stem().string(),
                    {cx + cw / 2.0f, cy + cw + 12.0f}, 11, cw - 8.0f);
    }
    return sheet;
}

// Paints a fixed board of 9 by 9 cells in two passes, first tiles and ice, then pieces, so that no
// tile covers a piece reaching over its cell edge. Here ty counts rows from the top.
Image boardPreview() {
    const Registry& reg = registry();
    Image bg = reg.paint("share/bg_game.png");
    Image img = bg.crop(0, 120, 640, 760);
    // Nine cells of 70 make 630 pixels, which leaves 5 on either side of the 640-pixel crop.
    const int ox = 5, oy = 60;  // board origin (top-left) in the preview
    // A board with a notch, ice, blockers and every special.
    const char* shape[9] = {"111101111", "111111111", "111111111", "111111111", "111111111",
                            "111111111", "111111111", "111111111", "011111110"};
    Image cellA = reg.paint("tile_cell.png"), cellB = reg.paint("tile_cell_alt.png");
    Image ice1 = reg.paint("tile_ice1.png"), ice2 = reg.paint("tile_ice2.png");
    for (int ty = 0; ty < 9; ++ty)
        for (int x = 0; x < 9; ++x) {
            // Any character but 1 is a hole; the piece pass below must make the same test, or
            // pieces would float over the background.
            if (shape[ty][x] != '1') continue;
            img.draw((x + ty) % 2 ? cellB : cellA, ox + x * 70, oy + ty * 70);
            // Ice covers columns 2 to 6 of the bottom three rows, with the second picture in the
            // last row alone.
            if (ty >= 6 && x >= 2 && x <= 6)
                img.draw(ty == 8 ? ice2 : ice1, ox + x * 70, oy + ty * 70);
        }
    struct P {
        int x, ty, type, power;
    };
    // The fields are column, row, type and power. The numbers are the codes that the branches
    // below test and pieceImage receives.
    std::vector<P> special = {{1, 1, 3, 4},    {4, 2, 5, 3},    {6, 3, 2, 1},    {3, 4, 1, 2},
                              {7, 5, 4, 7},    {2, 6, 6, 101},  {5, 6, 3, 102},  {8, 4, 1, 103},
                              {0, 3, 11, 0},   {8, 1, 12, 0},   {4, 0, 100, -2}, {0, 7, 104, -2},
                              {6, 7, 105, -2}, {1, 7, 106, -2}, {7, 7, 109, -2}, {3, 8, 110, -2},
                              {5, 1, 2, -1},   {2, 2, 99, 0},   {6, 0, 107, -2}, {1, 4, 1, 11},
                              {7, 2, 1, 1}};
    // A fixed seed gives the same filler pieces on each run, so two previews can be compared.
    uint32_t s = 12345;
    for (int ty = 0; ty < 9; ++ty)
        for (int x = 0; x < 9; ++x) {
            if (shape[ty][x] != '1') continue;
            int type = 0, power = 0;
            // There is no early exit, so the later of two entries for one cell would win.
            for (const auto& p : special)
                if (p.x == x && p.ty == ty) type = p.type, power = p.power;
            // Type 0 means the cell is not listed. The filler type comes from the upper bits, as
            // the low bits of such a generator repeat quickly: the first draw has 54236 there, and
            // 54236 % 6 + 1 = 3.
            if (type == 0) {
                s = s * 1103515245u + 12345u;
                type = static_cast<int>((s >> 16) % 6) + 1;
            }
            // Centre of the cell, as drawScaled expects: cell (0, 0) gives (40, 95).
            V2 c{ox + x * 70 + 35.0f, oy + ty * 70 + 35.0f};
            // The layers depend on order: this light goes under the piece, while stripes, label
            // and the other overlays are drawn after it.
            if (power == 3 || power == 4)
                img.drawScaled(
                    reg.paint(power == 4 ? "images/super_light_h.png" : "images/super_light_s.png"),
                    c.x, c.y, 1);
            // Powers shown by separate overlays are passed as 0 to get the plain piece. For type 6
            // with power 101 that is the ordinary type 6, and k_bz.png is laid over it further
            // down.
            Image piece = pieceImage(
                type, power == 3 || power == 4 || power == -1 || power > 100 ? 0 : power);
            // Types from 99 up are painted with their listed power unchanged.
            if (type >= 99) piece = pieceImage(type, power);
            // The blank picture draws nothing, so zhenzi.png below is what appears in the cell.
            if (power == 11) piece = Image(70, 70);  // the award piece alone
            img.drawScaled(piece, c.x, c.y, 1);
            if (power == 3 || power == 4)
                img.drawScaled(reg.paint("stripes" + std::to_string(type) +
                                         (power == 4 ? "_h.png" : "_s.png")),
                               c.x, c.y, 1);
            if (power == 7)
                drawLabel(img, "5", {c.x - 4, c.y + 2}, 22, hex(0xffffff), hex(0xffe9a0),
                          hex(0x1a0a0a), 2.5f);
            if (power == -1) img.drawScaled(reg.paint("j5.png"), c.x, c.y, 1);
            if (power == 11)
                img.drawScaled(reg.paint("zhenzi.png", "share/candy/share/candy.plist"), c.x, c.y,
                               1);
            if (power == 101) img.drawScaled(reg.paint("k_bz.png"), c.x, c.y, 1);
            if (power == 102) img.drawScaled(reg.paint("k_bzz.png"), c.x, c.y, 1);
            if (power == 103) img.drawScaled(reg.paint("k_bz_bzz.png"), c.x, c.y, 1);
        }
    // Fruit exit under column 8's bottom cell, portals on column 4.
    img.drawScaled(reg.paint("fruitEnd.png"), ox + 8 * 70 + 35.0f, oy + 7 * 70 + 35.0f + 22, 1);
    // The entrance sits 16 pixels below the centre of row 4 and the exit 16 above the centre of
    // row 5, so they face each other across the shared edge.
    img.drawScaled(reg.paint("share/candy/share/in.png"), ox + 4 * 70 + 35.0f,
                   oy + 4 * 70 + 35.0f + 16, 1);
    img.drawScaled(reg.paint("share/candy/share/out.png"), ox + 4 * 70 + 35.0f,
                   oy + 5 * 70 + 35.0f - 16, 1);
    drawLabel(img, "1260", {540, 30}, 36, hex(0xfff6b0), hex(0xffb52a), hex(0x6a2a08), 3);
    return img;
}

}  // namespace

// Takes its pictures from the registry, not from the files written below the runtime root, so it
// does not show whether those files were written properly.
void generateReview(BuildContext& ctx) {
    std::filesystem::create_directories(ctx.reviewDir);
    std::vector<std::pair<std::string, std::string>> frames, files;
    for (const auto& e : ctx.entries) {
        if (e.kind == "frame") frames.emplace_back(e.sheet, e.name);
        bool png = e.name.size() > 4 && e.name.substr(e.name.size() - 4) == ".png";
        // Leaves out map pictures, as generatePictures does, and also the backgrounds.
        if (e.kind == "file" && png && e.name.find("/map/") == std::string::npos &&
            e.name.find("/bg_") == std::string::npos)
            files.emplace_back(std::string(), e.name);
    }
    Image sheet = contactSheet(
        frames, "Brisk frames: " + std::to_string(frames.size()) + " (scale 2)", 10, 156);
    // A failed write is recorded and the remaining review pictures are still made.
    if (!writePng(ctx.reviewDir + "/contact_sheet.png", sheet))
        ctx.fail("cannot write the contact sheet");
    Image pictures =
        contactSheet(files, "Brisk picture files: " + std::to_string(files.size()), 8, 230);
    if (!writePng(ctx.reviewDir + "/picture_files.png", pictures))
        ctx.fail("cannot write the picture sheet");
    // Written without an alpha channel, unlike the two sheets.
    if (!writePng(ctx.reviewDir + "/board_preview.png", boardPreview(), true))
        ctx.fail("cannot write the board preview");
}

// Handles two sorts of manifest entry: the TrueType faces, and the lookup file that maps font
// names to one of them.
void copyTrueType(BuildContext& ctx) {
    // Keys are the names used in the manifest, values the source paths fixed when the tool is
    // compiled. A new face needs a line here, or its entry is reported as having no source.
    static const std::map<std::string, std::string> sources = {
        {"fonts/DejaVuSans.ttf", ASSETGEN_FONT_LATIN},
        {"fonts/wqy-microhei.ttc", ASSETGEN_FONT_CJK},
    };
    for (const auto& e : ctx.entries) {
        if (e.kind == "ttf") {
            auto it = sources.find(e.name);
            if (it == sources.end()) {
                ctx.fail("no source for TrueType font " + e.name);
                continue;
            }
            std::string dst = ctx.out + "/" + e.name;
            makeParentDirs(dst);
            // Both faces cut to what the game shows, since a face is read into memory whole: the
            // CJK one has 5 MB of Chinese glyphs of which the game shows a few hundred, the Latin
            // one 0.76 MB of Greek, Cyrillic and symbols. The Latin face keeps, beyond the game's
            // texts, the Latin letters and punctuation a player may type.
            std::set<uint32_t> keep = gameCodepoints(ctx.stringsDir + "/../..");
            if (it->second == std::string(ASSETGEN_FONT_LATIN)) {
                // Covers the Unicode blocks from Latin-1 Supplement to Latin Extended-B; the next
                // loop adds General Punctuation.
                for (uint32_t cp = 0xa0; cp <= 0x24f; ++cp) keep.insert(cp);
                for (uint32_t cp = 0x2000; cp <= 0x206f; ++cp) keep.insert(cp);
                keep.insert(0x20ac);  // €
            }
            std::string why;
            // Failing to cut the face is not a build error: the reason goes to stderr and the
            // whole face is copied instead. Only if that copy fails too is an error recorded.
            if (subsetFont(it->second, dst, keep, why)) continue;
            std::fprintf(stderr, "assetgen: %s; copying the whole face\n", why.c_str());
            // With an error code copy_file reports failure instead of throwing, and overwriting
            // lets a rebuild replace an existing file.
            std::error_code ec;
            std::filesystem::copy_file(it->second, dst,
                                       std::filesystem::copy_options::overwrite_existing, ec);
            if (ec) ctx.fail("cannot copy " + it->second + ": " + ec.message());
        } else if (e.kind == "file" && e.name == "fileLookup.plist") {
            // The system-font names the screens ask for, mapped to the bundled faces.
            PValue names = PValue::dict();
            // Names with and without the extension are separate keys, and all four lead to the
            // same face.
            for (const char* n : {"Arial", "Arial.ttf", "Helvetica", "Helvetica.ttf"})
                names.set(n, PValue::str("fonts/DejaVuSans.ttf"));
            PValue meta = PValue::dict();
            meta.set("version", PValue::integer(1));
            PValue doc = PValue::dict();
            // Both subtrees are moved into doc, so they must be complete before this point.
            doc.set("metadata", std::move(meta));
            doc.set("filenames", std::move(names));
            writeText(ctx.out + "/fileLookup.plist", doc.toXml());
        }
    }
}

}  // namespace assetgen
