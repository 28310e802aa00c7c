/*
 * Builds the XML text of maps, tile sets and the catalogue as strings; nothing here touches the
 * disk or keeps state between calls. A map refers to its tile sets by file name and first GID, so
 * writeTmx and the two tile set writers rely on the same constants from level_tiles.h. Strings are
 * inserted as they are, so a layer name must already be valid inside an XML attribute.
 */
#include "map_writer.h"

#include <sstream>

#include "level_tiles.h"

namespace levels {
namespace {

constexpr const char* kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

std::string tilesetHeader(const char* name, int count, int columns, const char* image) {
    // Rounds up so that a partly filled last row counts: 55 tiles in 11 columns need 5 rows, 56
    // would need 6. checkTilesetPicture compares the declared image size with the same sum.
    int rows = (count + columns - 1) / columns;
    std::ostringstream s;
    s << kHeader << "<tileset version=\"1.10\" tiledversion=\"1.10.2\" name=\"" << name
      << "\" tilewidth=\"70\" tileheight=\"70\" tilecount=\"" << count << "\" columns=\"" << columns
      << "\">\n"
      << " <image source=\"" << image << "\" width=\"" << columns * kTilePixels << "\" height=\""
      << rows * kTilePixels << "\"/>\n";
    return s.str();
}

}  // namespace

std::string writeTmx(const std::vector<MapLayer>& layers, bool withPortals) {
    std::ostringstream s;
    s << kHeader
      << "<map version=\"1.10\" tiledversion=\"1.10.2\" orientation=\"orthogonal\" "
         "renderorder=\"right-down\" "
         "width=\"9\" height=\"9\" tilewidth=\"70\" tileheight=\"70\" infinite=\"0\" nextlayerid=\""
      << layers.size() + 1 << "\" nextobjectid=\"1\">\n";
    s << " <tileset firstgid=\"1\" source=\"" << kBoardTilesetFile << "\"/>\n";
    // Board tiles take GIDs 1 to 55, so the portal set starts at 56 and the entrance of pair 0,
    // local id 2, is GID 58.
    if (withPortals)
        s << " <tileset firstgid=\"" << kPortalFirstGid << "\" source=\"" << kPortalTilesetFile
          << "\"/>\n";
    // Layer ids count from 1: three layers get 1 to 3, which makes the nextlayerid written above
    // 4.
    int id = 1;
    for (const MapLayer& layer : layers) {
        s << " <layer id=\"" << id++ << "\" name=\"" << layer.name << "\" width=\"9\" height=\"9\""
          << (layer.visible ? "" : " visible=\"0\"") << ">\n  <data encoding=\"csv\">\n";
        for (int row = 0; row < 9; ++row) {
            for (int x = 0; x < 9; ++x) {
                s << layer.gids[size_t(row * 9 + x)];
                // A comma follows each value but the very last, also at the ends of rows 0 to 7,
                // because the CSV is one list of 81 values.
                if (row < 8 || x < 8) s << ',';
            }
            s << '\n';
        }
        s << "</data>\n </layer>\n";
    }
    s << "</map>\n";
    return s.str();
}

std::string writeBoardTileset() {
    std::ostringstream s;
    s << tilesetHeader("board", kBoardTileCount, kBoardColumns, kBoardImageFile);
    for (const TileDef& tile : boardTileProperties()) {
        s << " <tile id=\"" << tile.id << "\">\n  <properties>\n";
        for (const auto& [name, value] : tile.properties) {
            s << "   <property name=\"" << name << "\" type=\"int\" value=\"" << value << "\"/>\n";
        }
        s << "  </properties>\n </tile>\n";
    }
    s << "</tileset>\n";
    return s.str();
}

// Has no tile entries, since the local id alone tells an entrance (even) from an exit (odd).
std::string writePortalTileset() {
    return tilesetHeader("portal", kPortalTileCount, kPortalColumns, kPortalImageFile) +
           "</tileset>\n";
}

std::string writeCatalogue(const std::vector<LevelInfo>& levels) {
    std::ostringstream s;
    s << kHeader << "<stages>\n";
    for (const LevelInfo& l : levels) {
        s << "  <stage>\n"
          << "    <stageid>" << l.stageid << "</stageid>\n"
          << "    <move>" << l.move << "</move>\n"
          << "    <onestar>" << l.onestar << "</onestar>\n"
          << "    <twostar>" << l.twostar << "</twostar>\n"
          << "    <threestar>" << l.threestar << "</threestar>\n"
          << "    <passtype>" << l.passtype << "</passtype>\n"
          << "    <fruit>" << l.fruit[0] << ',' << l.fruit[1] << "</fruit>\n"
          << "    <candy>" << l.targetCount;
        // The count leads the list, then come code and amount pairs: codes 3 and 5 with amounts 10
        // and 20 give "2,3,10,5,20", and no targets give "0".
        for (int k = 0; k < l.targetCount; ++k)
            s << ',' << l.targetCode[k] << ',' << l.targetAmount[k];
        s << "</candy>\n"
          << "    <candynum>" << l.candynum << "</candynum>\n"
          << "  </stage>\n";
    }
    s << "</stages>\n";
    return s.str();
}

}  // namespace levels
