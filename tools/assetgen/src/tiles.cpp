// The pictures of the level maps' tile sets: board.png (the GIDs the level loader relies on)
// and portal.png (portal ends). The .tsx files themselves are authored in assets/.
#include <cstdio>
#include <string>
#include <vector>

#include "art.h"
#include "generate.h"
#include "plist_writer.h"
#include "text.h"

namespace assetgen {

namespace {

// An empty art leaves only the badge, and "striped_h" is not a painter name but a mark that
// generateTiles handles itself.
struct TileDef {
    int gid;
    std::string art;    // frame painter name
    std::string badge;  // editor hint drawn on the tile
};

// Tile id = GID - 1, as docs/levels.md lays the set out (board.tsx is authored in assets/).
std::vector<TileDef> boardTiles() {
    // The order of entries does not matter, because generateTiles places each tile by its gid.
    // Numbers not listed, such as 51 to 54, get nothing drawn in their cells.
    std::vector<TileDef> t = {
        {1, "tile_cell.png", ""},   {2, "k_nl.png", ""},    {3, "tile_ice2.png", ""},
        {4, "tile_ice1.png", ""},   {5, "K_qkl.png", ""},   {6, "k_wx.png", ""},
        {7, "k_bz.png", ""},        {8, "k_bzz.png", ""},   {9, "box.png", ""},
        {10, "qiaokeliji.png", ""}, {11, "k_nl_1.png", ""}, {12, "k_nl_2.png", ""},
        {13, "k_nl_3.png", ""},     {14, "k_nl_4.png", ""}, {15, "dog.png", ""},
        {16, "machine.png", ""},
    };
    for (int c = 1; c <= 6; ++c)
        t.push_back({16 + c, "candy" + std::to_string(c) + ".png", std::to_string(c)});
    t.push_back({23, "striped_h", ""});
    t.push_back({24, "candy1_bz.png", ""});
    t.push_back({25, "candy8.png", ""});
    t.push_back({26, "xr.png", ""});
    t.push_back({27, "cm.png", ""});
    // Three runs of six fill gids 28 to 45, with the colour changing fastest: k = 1 and c = 3
    // gives 28 + 6 + 2 = 36 with badge 15.
    const int times[] = {10, 15, 20};
    for (int k = 0; k < 3; ++k)
        for (int c = 1; c <= 6; ++c)
            t.push_back({28 + k * 6 + (c - 1), "candy" + std::to_string(c) + "_dl.png",
                         std::to_string(times[k])});
    t.push_back({46, "", "S"});
    t.push_back({47, "", "E"});
    t.push_back({48, "fruitEnd.png", "F"});
    t.push_back({49, "", "B"});
    t.push_back({50, "tile_cell_alt.png", ""});
    t.push_back({55, "k_bz_bzz.png", ""});
    return t;
}

// Centres the art on a 70 px tile. The letters S, E, F and B get a tinted plate and a large
// central label, while other badges are small and sit at the lower right so the art stays visible.
Image badgeTile(const Image& base, const std::string& badge) {
    Image img(70, 70);
    img.draw(base, (70 - base.width()) / 2, (70 - base.height()) / 2);
    if (badge.empty()) return img;
    bool marker = badge == "S" || badge == "E" || badge == "F" || badge == "B";
    if (marker) {
        Color c = badge == "S" ? hex(0x2ea84a) : badge == "B" ? hex(0x7a8294) : hex(0xd8343a);
        fill(img, roundBox({35, 35}, {31, 31}, 9), withAlpha(c, 0.55f));
        drawLabel(img, badge, {35, 36}, 34, hex(0xffffff), hex(0xf0f0f0), darken(c, 0.6f), 3.0f);
    } else {
        // Two-digit badges use a smaller size to fit the corner.
        drawLabel(img, badge, {54, 56}, badge.size() > 1 ? 18.0f : 22.0f, hex(0xffffff),
                  hex(0xffe680), hex(0x202020), 2.5f);
    }
    return img;
}

}  // namespace

// Paints each tile's art, adds its badge and copies it into its grid cell, first for the board and
// then for the portals. A picture that cannot be saved is reported through ctx.fail.
void generateTiles(BuildContext& ctx) {
    const Registry& reg = registry();
    const std::string dir = ctx.out + "/share/candy/share/map/";
    // The "x" stands in for a file name, so that the map folder itself counts as a parent to
    // create.
    makeParentDirs(dir + "x");
    // 11 x 5 gives 55 cells, which matches the highest gid; a higher one would need another row.
    const int cols = 11, rows = 5;
    Image sheet(cols * 70, rows * 70);
    for (const auto& t : boardTiles()) {
        Image art;
        // The light is drawn first, at 0.7 scale around the tile centre, so that the piece lies on
        // top of it.
        if (t.art == "striped_h") {
            art = Image(70, 70);
            art.drawScaled(reg.paint("images/super_light_h.png"), 35, 35, 0.7f);
            art.draw(pieceImage(1, 0), 0, 0);
        } else if (!t.art.empty()) {
            art = reg.paint(t.art);
        }
        // Gid 28 has index 27, so it goes to column 5 of row 2, at pixel (350, 140).
        int i = t.gid - 1;
        sheet.draw(badgeTile(art, t.badge), (i % cols) * 70, (i / cols) * 70);
    }
    if (!writePng(dir + "board.png", sheet)) ctx.fail("cannot write board.png");

    // Portal ends: local ids 2k + 2 (entrance) and 2k + 3 (exit) for pair k = 0..8.
    Image portals(10 * 70, 2 * 70);
    Image in = reg.paint("share/candy/share/in.png"), out = reg.paint("share/candy/share/out.png");
    // Ids 0 and 1 are left undrawn. Even ids are entrances and odd ones exits, and both ends of a
    // pair show the same number: 2 and 3 show 1, while 18 and 19 show 9.
    for (int id = 2; id < 20; ++id) {
        Image tile(70, 70);
        bool entrance = id % 2 == 0;
        tile.draw(entrance ? in : out, 1, entrance ? 38 : 2);
        drawLabel(tile, std::to_string((id - 2) / 2 + 1), {35, 36}, 24, hex(0xffffff),
                  entrance ? hex(0xd8b8ff) : hex(0xffe08a), hex(0x202020), 2.5f);
        portals.draw(tile, (id % 10) * 70, (id / 10) * 70);
    }
    if (!writePng(dir + "portal.png", portals)) ctx.fail("cannot write portal.png");
}

}  // namespace assetgen
