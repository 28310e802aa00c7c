/*
 * Applies the board's rules to a map the engine has already loaded. The engine's map is first
 * copied into the board's own map type, with float sizes made integers, property values made text
 * and flags stripped from the cells. The copy lives only for the check, which leaves the engine's
 * map as it was. Faults gather in a report, are logged one by one, and make the result false.
 */
#include "play/map_check.h"

#include <cmath>
#include <limits>

#include "board/map_check.h"
#include "board/tmx_map.h"
#include "engine/base/log.h"

namespace play {
namespace {

constexpr const char* kTag = "Map";

// Sizes the engine holds as floats, as the file's integers (a size no int holds is no 9).
int whole(float v) {
    // The limit rounds up to 2147483648 as a float, so the test must be strictly less for the cast
    // to stay in range. Written as a negation it also catches NaN, which compares false with
    // everything. A size of 9.0 gives 9; infinity gives -1.
    if (!(std::fabs(v) < float(std::numeric_limits<int>::max()))) return -1;
    return int(v);
}

board::TileProperties textProperties(const engine::TMXProperties& properties) {
    board::TileProperties text;
    for (const auto& [name, value] : properties) text[name] = value.asString();
    return text;
}

// The map the engine read for drawing, as the board's rules see it.
board::TmxMap boardMapOf(const engine::TMXTiledMap& map, const std::string& file) {
    board::TmxMap out;
    out.file = file;
    // Fixed here and not taken from the engine's map, so the rules see this value for whichever
    // map is passed.
    out.orientation = "orthogonal";
    out.width = whole(map.getMapSize().width);
    out.height = whole(map.getMapSize().height);
    out.tileWidth = whole(map.getTileSizeInPixels().width);
    out.tileHeight = whole(map.getTileSizeInPixels().height);
    for (const auto& set : map.getTilesets()) {
        board::Tileset& t = out.tilesets.emplace_back();
        t.firstGid = set->getFirstGid();
        t.source = set->getSourceFile();
        t.name = set->getName();
        t.tileCount = set->getTileCount();
        t.columns = set->getColumns();
        for (const auto& [id, properties] : set->getTileProperties())
            t.tiles[id] = textProperties(properties);
    }
    for (const auto& layer : map.getLayers()) {
        board::TileLayer& l = out.layers.emplace_back();
        l.name = layer->getLayerName();
        l.visible = layer->isVisible();
        l.width = whole(layer->getLayerSize().width);
        l.height = whole(layer->getLayerSize().height);
        l.gids.reserve(layer->getTiles().size());
        // The flag bits share the number with the tile's id; left in, a flipped tile 5 would look
        // like a huge unknown id instead of 5.
        for (uint32_t raw : layer->getTiles()) l.gids.push_back(raw & ~engine::kTMXFlagsMask);
    }
    return out;
}

}  // namespace

bool checkLevelMap(const engine::TMXTiledMap& map, const std::string& file) {
    board::MapReport report;
    board::checkLevelMap(boardMapOf(map, file), report);
    for (const std::string& error : report.errors())
        ELOGE(kTag, "%s; level refused", error.c_str());
    return report.ok();
}

}  // namespace play
