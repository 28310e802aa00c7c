#pragma once
// One tile layer of a TMX map: a grid of GIDs and the node that draws them. Tile coordinates are
// Tiled's: x from the left, y from the TOP. In the layer node, tile (x, y) has its lower-left
// corner at (x * tileWidth, (rows - 1 - y) * tileHeight) points.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/scene/node.h"
#include "engine/tiles/tmx_tileset.h"

namespace engine {

class TMXLayer : public Node {
public:
    // gids: rows from the top, left to right, flag bits included, size = layerSize w * h.
    // tileSize: the map's grid in points; pixelsPerPoint converts tile set pixels to points.
    // Empty when gids does not fit the size.
    static RefPtr<TMXLayer> create(const std::string& name, Size layerSize, Size tileSize,
                                   float pixelsPerPoint, std::vector<uint32_t> gids,
                                   std::vector<RefPtr<TMXTileset>> tilesets);

    const std::string& getLayerName() const { return layerName_; }
    // In tiles.
    Size getLayerSize() const { return layerSize_; }
    // The map's tile size, in points.
    Size getMapTileSize() const { return tileSize_; }

    // GID at a tile with the flip bits masked off; 0 for no tile or a coordinate off the layer.
    uint32_t getTileGIDAt(Vec2 tileCoord) const;
    // Same, and the flip bits (kTMXFlipped*) in *flags.
    uint32_t getTileGIDAt(Vec2 tileCoord, uint32_t* flags) const;
    // Puts a tile; gid may carry flip bits (or pass them in flags). 0 removes the tile.
    // A coordinate off the layer is ignored.
    void setTileGID(uint32_t gid, Vec2 tileCoord, uint32_t flags = 0);
    void removeTileAt(Vec2 tileCoord);
    // Lower-left corner of a tile in the layer node, points.
    Vec2 getPositionAt(Vec2 tileCoord) const;

    // The tile set of the first non-empty GID at load (rows from the top); for a layer loaded
    // empty, the map's first tile set. nullptr only when the map has no tile set.
    TMXTileset* getTileSet() const { return tileset_.get(); }
    // The tile set holding gid (flags masked off), or nullptr.
    TMXTileset* tilesetForGID(uint32_t gid) const;

    // Layer opacity as Tiled stores it (0..1); the node's opacity follows it.
    float getLayerOpacity() const { return layerOpacity_; }
    void setLayerOpacity(float opacity);

    const TMXProperties& getProperties() const { return properties_; }
    void setProperties(TMXProperties p) { properties_ = std::move(p); }
    // The raw cells, flag bits included, rows from the top.
    const std::vector<uint32_t>& getTiles() const { return tiles_; }

    void draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t opacity) override;

private:
    TMXLayer() = default;
    bool indexOf(Vec2 tileCoord, size_t* index) const;
    void buildDrawCache();

    // The drawn tiles in node space (corners and texture coordinates; colour left out), worked out
    // once: tiles change rarely, the layer is drawn every frame. Rebuilt when a tile is set or a
    // tile set's picture changes size.
    struct CachedTile {
        Texture* texture;
        Quad quad;
    };
    struct CachedTexture {
        Texture* texture;
        int wide, high;
    };
    std::vector<CachedTile> drawCache_;
    std::vector<CachedTexture> drawCacheTextures_;
    bool drawCacheValid_ = false;

    std::string layerName_;
    Size layerSize_;
    Size tileSize_;
    float pixelsPerPoint_ = 2;
    std::vector<uint32_t> tiles_;
    std::vector<RefPtr<TMXTileset>> tilesets_;
    RefPtr<TMXTileset> tileset_;
    float layerOpacity_ = 1;
    TMXProperties properties_;
};

}  // namespace engine
