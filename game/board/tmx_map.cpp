/*
 * Resolves GIDs to tile sets and their properties; propertiesOf turns the GID into a local id by
 * subtracting the set's firstGid.
 */
#include "board/tmx_map.h"

namespace board {

const TileLayer* TmxMap::layer(const std::string& name) const {
    for (const auto& l : layers) {
        if (l.name == name) return &l;
    }
    return nullptr;
}

const Tileset* TmxMap::tilesetFor(uint32_t gid) const {
    const Tileset* found = nullptr;
    for (const auto& t : tilesets) {
        // Later matches replace earlier ones, which relies on increasing firstGid: with sets
        // starting at 1 and 82, GID 90 ends at the second.
        if (t.firstGid <= gid) found = &t;
    }
    return found;
}

const Tileset* TmxMap::tilesetHolding(uint32_t gid) const {
    const Tileset* t = tilesetFor(gid);
    return t && (t->tileCount <= 0 || t->contains(gid)) ? t : nullptr;
}

const TileProperties* TmxMap::propertiesOf(uint32_t gid) const {
    const Tileset* t = tilesetHolding(gid);
    if (t == nullptr) return nullptr;
    auto it = t->tiles.find(gid - t->firstGid);
    if (it == t->tiles.end() || it->second.empty()) return nullptr;
    return &it->second;
}

}  // namespace board
