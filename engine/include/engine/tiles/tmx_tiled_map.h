#pragma once
// A tile map written by the Tiled editor (TMX), orthogonal, finite. The map is a node whose
// children are its tile layers (TMXLayer), in file order; its content size is the map in points.
// docs/tile-maps.md lists what is read and what is refused.
//
// Scale: map pixels are picture pixels, and pictures are authored at twice the design
// resolution, so one point = kTMXPixelsPerPoint pixels (a 70-pixel tile is 35 points).

#include <string>
#include <vector>

#include "engine/scene/node.h"
#include "engine/tiles/tmx_layer.h"
#include "engine/tiles/tmx_tileset.h"

namespace engine {

inline constexpr float kTMXPixelsPerPoint = 2.0f;

// A tile layer as read elsewhere, for a map built from data.
struct TMXLayerData {
    std::string name;
    Size layerSize;              // in tiles
    std::vector<uint32_t> gids;  // rows from the top, flag bits included
    bool visible = true;
    float opacity = 1;
    Vec2 offsetInPixels;  // Tiled's, y down
};

class TMXTiledMap : public Node {
public:
    // Reads the map (found through FileUtils), its external tile sets and their pictures (next to
    // the file that names them). Empty, with one error line naming the file and the element,
    // when the map, a layer or a tile set is missing, malformed or of an unsupported kind.
    static RefPtr<TMXTiledMap> create(const std::string& tmxFile);
    // Same, from text already in memory; `fileName` names it in errors and is the folder that
    // external tile sets and pictures are looked up from.
    static RefPtr<TMXTiledMap> createWithXML(const std::string& xml, const std::string& fileName);
    // A map another reader has read: the node and its layers drawn as create() would draw the
    // file. Empty (logged) when a size is not positive or a layer's GIDs do not fill it.
    static RefPtr<TMXTiledMap> createWithData(Size mapSize, Size tileSizeInPixels,
                                              std::vector<RefPtr<TMXTileset>> tilesets,
                                              std::vector<TMXLayerData> layers);

    // In tiles.
    Size getMapSize() const { return mapSize_; }
    // In points (pixels / kTMXPixelsPerPoint).
    Size getTileSize() const { return tileSize_; }
    Size getTileSizeInPixels() const { return tileSizeInPixels_; }

    // The tile layer of that name (the first, if Tiled let two share it), or nullptr.
    TMXLayer* getLayer(const std::string& name) const;
    const std::vector<RefPtr<TMXLayer>>& getLayers() const { return layers_; }

    const TMXProperties& getProperties() const { return properties_; }
    // A map property as text ("" when absent).
    std::string getProperty(const std::string& name) const;
    // Properties of the tile with this GID (flip bits are ignored); empty when it has none.
    const TMXProperties& getPropertiesForGID(uint32_t gid) const;
    // The tile set holding gid, or nullptr.
    TMXTileset* getTilesetForGID(uint32_t gid) const;
    // In order of first GID.
    const std::vector<RefPtr<TMXTileset>>& getTilesets() const { return tilesets_; }

    // The resolved path of the map file ("" for createWithXML).
    const std::string& getFilePath() const { return filePath_; }

private:
    friend class TMXMapReader;
    TMXTiledMap() = default;

    Size mapSize_;
    Size tileSize_;
    Size tileSizeInPixels_;
    std::string filePath_;
    TMXProperties properties_;
    std::vector<RefPtr<TMXTileset>> tilesets_;
    std::vector<RefPtr<TMXLayer>> layers_;
};

}  // namespace engine
