#pragma once
// A level map as the board's rules see it, without any scene node: the map and tile sizes, the
// tile sets with their per-tile properties, and each tile layer's GIDs. Both the level tool and
// the game fill it from the TMX text (board/tmx_reader.h); the game draws its tile layers from it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace board {

using TileProperties = std::map<std::string, std::string>;

struct Tileset {
    uint32_t firstGid = 0;
    std::string source;  // the .tsx file as written in the map; "" when embedded
    std::string name;
    int tileWidth = 0, tileHeight = 0, tileCount = 0, columns = 0, spacing = 0, margin = 0;
    float tileOffsetX = 0, tileOffsetY = 0;  // pixels, y down
    std::string image;                       // as written, relative to the file that holds the set
    int imageWidth = 0, imageHeight = 0;
    std::map<uint32_t, TileProperties> tiles;  // local id -> properties

    // True when the GID is one of the set's tileCount tiles.
    bool contains(uint32_t gid) const {
        return gid >= firstGid && uint64_t(gid) < uint64_t(firstGid) + uint64_t(tileCount);
    }
};

struct TileLayer {
    std::string name;
    int line = 0;  // in the TMX file; 0 when not known
    bool visible = true;
    float opacity = 1;
    float offsetX = 0, offsetY = 0;  // pixels, y down
    int width = 0, height = 0;
    std::vector<uint32_t> gids;  // row-major from the top-left tile, flags masked off

    // The GID at column x of tile row `tileRow` (0 is the top row); inside the layer only.
    uint32_t at(int x, int tileRow) const { return gids[size_t(tileRow * width + x)]; }
};

struct TmxMap {
    std::string file;
    std::string orientation;
    int width = 0, height = 0, tileWidth = 0, tileHeight = 0;
    std::vector<Tileset> tilesets;  // by increasing firstGid
    std::vector<TileLayer> layers;  // in file order

    // The first layer of that name, or null.
    const TileLayer* layer(const std::string& name) const;
    // The tile set a GID belongs to (the one with the greatest firstGid not above it), or null.
    const Tileset* tilesetFor(uint32_t gid) const;
    // tilesetFor(gid) when the GID is one of its tiles (a set of unknown count holds every GID
    // from its first), else null.
    const Tileset* tilesetHolding(uint32_t gid) const;
    // Properties of a GID's tile; null when it has none or no set holds it.
    const TileProperties* propertiesOf(uint32_t gid) const;
};

}  // namespace board
