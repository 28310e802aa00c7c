#pragma once
// A reader of the TMX maps and TSX tile sets the level designer saves from Tiled, as far as the
// level checks need them: map size and tile size, tile sets with per-tile properties, and
// CSV tile layers. Anything else the game could not read as we mean it is reported.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "report.h"

namespace levels {

using TileProps = std::map<std::string, std::string>;

struct Tileset {
    uint32_t firstGid = 0;
    std::string source;  // the .tsx file as written in the map; "" when embedded
    std::string name;
    int tileWidth = 0, tileHeight = 0, tileCount = 0, columns = 0;
    std::string image;
    int imageWidth = 0, imageHeight = 0;
    std::map<uint32_t, TileProps> tiles;  // local id -> properties

    bool contains(uint32_t gid) const { return gid >= firstGid && gid < firstGid + uint32_t(tileCount); }
};

struct Layer {
    std::string name;
    int line = 0;
    bool visible = true;
    std::vector<uint32_t> gids;  // row-major from the top-left tile, flags masked off

    uint32_t at(int x, int tileRow) const { return gids[size_t(tileRow * 9 + x)]; }
};

struct TmxMap {
    std::string file;
    std::string orientation;
    int width = 0, height = 0, tileWidth = 0, tileHeight = 0;
    std::vector<Tileset> tilesets;  // by increasing firstGid
    std::vector<Layer> layers;

    const Layer* layer(const std::string& name) const;
    // The tile set a GID belongs to (the one with the greatest firstGid not above it), or null.
    const Tileset* tilesetFor(uint32_t gid) const;
    // Properties of a GID's tile; null when it has none.
    const TileProps* propertiesOf(uint32_t gid) const;
};

// Reads a file named relative to the map's folder; nullopt when it cannot be read.
using FileReader = std::function<std::optional<std::string>(const std::string& relativePath)>;

// Parses a tile set document (a .tsx file or a map's embedded <tileset>).
bool readTilesetElement(const void* element, Tileset& out, const std::string& file, Report& report);

// Parses map text. External tile sets are read through `readFile`. Faults are reported with the
// file name and line; nullopt when the map cannot be used at all.
std::optional<TmxMap> readTmx(const std::string& text, const std::string& file, const FileReader& readFile,
                              Report& report);

}  // namespace levels
