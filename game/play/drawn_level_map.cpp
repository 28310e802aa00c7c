/*
 * Converts the board's parsed map into the data the engine needs to build a tile map node. Each
 * tile set has its picture path resolved first, then the layers are copied in map order, and both
 * lists are handed over to the engine. Nothing is kept between calls.
 */
#include "play/drawn_level_map.h"

#include <filesystem>

#include "engine/base/log.h"
#include "engine/io/file_utils.h"

namespace play {
namespace {

// Absolute, so that the texture cache sees one name for one picture.
std::string beside(const std::string& name, const std::string& owner) {
    std::string path = engine::FileUtils::getInstance().fullPathFromRelativeFile(name, owner);
    if (path.empty()) return path;
    // The error code keeps a failed lookup from throwing; the path is then returned as found.
    // Normalising works on the text alone: "/maps/../img/a.png" becomes "/img/a.png".
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

engine::RefPtr<engine::TMXTileset> tilesetOf(const board::Tileset& set,
                                             const std::string& mapPath) {
    engine::TMXTilesetData data;
    data.name = set.name;
    data.firstGid = set.firstGid;
    data.tileSizeInPixels = engine::Size(float(set.tileWidth), float(set.tileHeight));
    data.spacing = set.spacing;
    data.margin = set.margin;
    data.columns = set.columns;
    data.tileCount = set.tileCount;
    data.tileOffsetInPixels = engine::Vec2(set.tileOffsetX, set.tileOffsetY);
    data.sourceFile = set.source;
    data.imageSource = set.image;
    data.imageSizeInPixels = engine::Size(float(set.imageWidth), float(set.imageHeight));
    if (!set.image.empty()) {
        // A picture is named relative to the file that describes the tile set: the map itself when
        // the set is embedded, otherwise the set's own file. With map "/levels/1.tmx", source
        // "sets/a.tsx" and image "a.png", the owner is "/levels/sets/a.tsx" and the picture is
        // sought beside it. An owner that cannot be resolved leaves the path empty.
        const std::string owner = set.source.empty() ? mapPath : beside(set.source, mapPath);
        data.imagePath = owner.empty() ? "" : beside(set.image, owner);
    }
    for (const auto& [id, properties] : set.tiles) {
        engine::TMXProperties& out = data.tileProperties[id];
        for (const auto& [name, value] : properties) out[name] = engine::Value(value);
    }
    return engine::TMXTileset::create(std::move(data));
}

}  // namespace

engine::RefPtr<engine::TMXTiledMap> drawnLevelMap(const board::TmxMap& map,
                                                  const std::string& mapPath) {
    std::vector<engine::RefPtr<engine::TMXTileset>> tilesets;
    for (const board::Tileset& set : map.tilesets) tilesets.push_back(tilesetOf(set, mapPath));
    std::vector<engine::TMXLayerData> layers;
    for (const board::TileLayer& layer : map.layers) {
        // The reference holds only until the next emplace_back, so it must not be kept beyond this
        // pass of the loop.
        engine::TMXLayerData& data = layers.emplace_back();
        data.name = layer.name;
        data.layerSize = engine::Size(float(layer.width), float(layer.height));
        data.gids = layer.gids;
        data.visible = layer.visible;
        data.opacity = layer.opacity;
        data.offsetInPixels = engine::Vec2(layer.offsetX, layer.offsetY);
    }
    engine::RefPtr<engine::TMXTiledMap> node = engine::TMXTiledMap::createWithData(
        engine::Size(float(map.width), float(map.height)),
        engine::Size(float(map.tileWidth), float(map.tileHeight)), std::move(tilesets),
        std::move(layers));
    if (!node) ELOGE("Map", "%s: the tile layers cannot be drawn", map.file.c_str());
    return node;
}

}  // namespace play
