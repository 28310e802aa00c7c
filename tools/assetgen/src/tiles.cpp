// The tile sets of the level maps: "board" (absolute GIDs the level loader relies on, with
// the marker and preset-piece properties) and "trans" (portal ends, read relative to the set).
#include <cstdio>
#include <string>
#include <vector>

#include "art.h"
#include "generate.h"
#include "plist_writer.h"
#include "text.h"

namespace assetgen {

namespace {

struct TileDef {
  int gid;
  std::string art;                                             // frame painter name
  std::vector<std::pair<std::string, std::string>> props;      // Tiled tile properties
  std::string badge;                                           // editor hint drawn on the tile
};

std::vector<TileDef> boardTiles() {
  std::vector<TileDef> t = {
      {1, "tile_cell.png", {}, ""},          {2, "k_nl.png", {}, ""},           {3, "tile_ice2.png", {}, ""},
      {4, "tile_ice1.png", {}, ""},          {5, "K_qkl.png", {}, ""},          {6, "k_wx.png", {}, ""},
      {7, "k_bz.png", {}, ""},               {8, "k_bzz.png", {}, ""},          {9, "box.png", {}, ""},
      {10, "qiaokeliji.png", {}, ""},        {11, "k_nl_1.png", {}, ""},        {12, "k_nl_2.png", {}, ""},
      {13, "k_nl_3.png", {}, ""},            {14, "k_nl_4.png", {}, ""},        {15, "dog.png", {}, ""},
      {16, "machine.png", {}, ""},           {17, "tile_cell_alt.png", {}, ""}, {18, "", {{"start", "1"}}, "S"},
      {19, "", {{"end", "1"}}, "E"},         {20, "fruitEnd.png", {{"fruitEnd", "1"}}, "F"},
      {21, "", {{"begin", "1"}}, "B"},
  };
  for (int c = 1; c <= 6; ++c) t.push_back({21 + c, "candy" + std::to_string(c) + ".png", {{"color", std::to_string(c)}}, ""});
  t.push_back({28, "candy1.png", {{"t", "1"}}, "t"});
  t.push_back({29, "candy1_bz.png", {{"b", "1"}}, ""});
  t.push_back({30, "candy8.png", {{"cs", "1"}}, ""});
  t.push_back({31, "xr.png", {{"xr", "1"}}, ""});
  t.push_back({32, "cm.png", {{"cm", "1"}}, ""});
  for (int c = 1; c <= 6; ++c)
    t.push_back({32 + c, "candy" + std::to_string(c) + "_dl.png", {{"dlcolor", std::to_string(c)}, {"time", "10"}}, "10"});
  for (int c = 1; c <= 6; ++c)
    t.push_back({38 + c, "candy" + std::to_string(c) + "_dl.png", {{"dlcolor", std::to_string(c)}, {"time", "5"}}, "5"});
  t.push_back({55, "k_bz_bzz.png", {}, "?"});
  return t;
}

Image badgeTile(const Image& base, const std::string& badge) {
  Image img(70, 70);
  img.draw(base, (70 - base.width()) / 2, (70 - base.height()) / 2);
  if (!badge.empty()) {
    bool marker = base.empty() || badge.size() == 1;
    if (marker && badge != "t" && badge != "?") fill(img, roundBox({35, 35}, {30, 30}, 8), hex(0x000000, 0.35f));
    drawLabel(img, badge, marker && badge != "t" && badge != "?" ? V2{35, 36} : V2{52, 56}, badge.size() > 1 ? 18.0f : 24.0f,
              hex(0xffffff), hex(0xffe680), hex(0x202020), 2.5f);
  }
  return img;
}

std::string tsx(const std::string& name, const std::string& image, int count, int columns, int w, int h,
                const std::vector<TileDef>& tiles, int firstGid) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "<tileset version=\"1.10\" name=\"%s\" tilewidth=\"70\" tileheight=\"70\" tilecount=\"%d\" columns=\"%d\">\n"
                " <image source=\"%s\" width=\"%d\" height=\"%d\"/>\n",
                name.c_str(), count, columns, image.c_str(), w, h);
  s += buf;
  for (const auto& t : tiles) {
    if (t.props.empty()) continue;
    s += " <tile id=\"" + std::to_string(t.gid - firstGid) + "\">\n  <properties>\n";
    for (const auto& [k, v] : t.props) s += "   <property name=\"" + k + "\" value=\"" + v + "\"/>\n";
    s += "  </properties>\n </tile>\n";
  }
  s += "</tileset>\n";
  return s;
}

}  // namespace

void generateTiles(BuildContext& ctx) {
  const Registry& reg = registry();
  const std::string dir = ctx.out + "/share/candy/share/map/";
  makeParentDirs(dir + "x");
  const int cols = 8, rows = 7;
  Image sheet(cols * 70, rows * 70);
  auto tiles = boardTiles();
  for (const auto& t : tiles) {
    Image art = t.art.empty() ? Image() : reg.paint(t.art);
    Image tile = badgeTile(art, t.badge);
    int i = t.gid - 1;
    sheet.draw(tile, (i % cols) * 70, (i / cols) * 70);
  }
  if (!writePng(dir + "board.png", sheet)) ctx.fail("cannot write board.png");
  writeText(dir + "board.tsx", tsx("board", "board.png", cols * rows, cols, cols * 70, rows * 70, tiles, 1));

  // Portal ends: local ids 2k + 2 (entrance) and 2k + 3 (exit) for pair k = 0..8.
  Image trans(10 * 70, 2 * 70);
  Image in = reg.paint("share/candy/share/in.png"), out = reg.paint("share/candy/share/out.png");
  for (int id = 2; id < 20; ++id) {
    Image tile(70, 70);
    bool entrance = id % 2 == 0;
    tile.draw(entrance ? in : out, 1, entrance ? 38 : 2);
    drawLabel(tile, std::to_string((id - 2) / 2 + 1), {35, 36}, 24, hex(0xffffff), entrance ? hex(0xd8b8ff) : hex(0xffe08a),
              hex(0x202020), 2.5f);
    trans.draw(tile, (id % 10) * 70, (id / 10) * 70);
  }
  if (!writePng(dir + "trans.png", trans)) ctx.fail("cannot write trans.png");
  writeText(dir + "trans.tsx", tsx("trans", "trans.png", 20, 10, 700, 140, {}, 0));
}

}  // namespace assetgen
