/*
 * Keeps one tileset of a tile map: it takes over the parsed data, tells which global tile IDs
 * belong to the set, and turns a tile into its image rectangle, its properties and the shared
 * texture. Global IDs go only to the range check; the rectangle and property lookups want the
 * local ID, which is the global one without its flags, minus the first GID. The image is loaded on
 * the first request for the texture, not at creation.
 */
#include "engine/tiles/tmx_tileset.h"

#include "engine/base/log.h"

namespace engine {

RefPtr<TMXTileset> TMXTileset::create(TMXTilesetData data) {
    RefPtr<TMXTileset> set = create();
    set->name_ = std::move(data.name);
    set->firstGid_ = data.firstGid;
    set->tileSize_ = data.tileSizeInPixels;
    set->spacing_ = data.spacing;
    set->margin_ = data.margin;
    set->columns_ = data.columns;
    set->tileCount_ = data.tileCount;
    set->tileOffset_ = data.tileOffsetInPixels;
    set->sourceFile_ = std::move(data.sourceFile);
    set->imageSource_ = std::move(data.imageSource);
    set->imagePath_ = std::move(data.imagePath);
    set->imageSize_ = data.imageSizeInPixels;
    set->tileProperties_ = std::move(data.tileProperties);
    return set;
}

bool TMXTileset::containsGID(uint32_t gid) const {
    // The flag bits share the number with the ID; left in, they would push a flagged tile out of
    // its own range.
    gid &= ~kTMXFlagsMask;
    if (gid < firstGid_) return false;
    // A set without a known count (no image, no tilecount) claims everything above its first GID;
    // the map narrows that down by the next set's first GID.
    return tileCount_ <= 0 || gid - firstGid_ < static_cast<uint32_t>(tileCount_);
}

Rect TMXTileset::rectForLocalId(uint32_t localId) const {
    // A missing column count would divide by zero below, so the tiles then count as one column.
    int cols = columns_ > 0 ? columns_ : 1;
    int col = static_cast<int>(localId % static_cast<uint32_t>(cols));
    int row = static_cast<int>(localId / static_cast<uint32_t>(cols));
    // With margin 1, spacing 2, 32-pixel tiles and 4 columns, local ID 6 is column 2, row 1, so x
    // = 1 + 2 * 34 = 69 and y = 1 + 34 = 35.
    float x = static_cast<float>(margin_ + col * (static_cast<int>(tileSize_.width) + spacing_));
    float y = static_cast<float>(margin_ + row * (static_cast<int>(tileSize_.height) + spacing_));
    return {x, y, tileSize_.width, tileSize_.height};
}

const TMXProperties& TMXTileset::getPropertiesForLocalId(uint32_t localId) const {
    // Static, so that the returned reference outlives the call.
    static const TMXProperties kNone;
    auto it = tileProperties_.find(localId);
    return it == tileProperties_.end() ? kNone : it->second;
}

Texture* TMXTileset::getTexture() {
    if (!textureTried_) {
        // Set before the attempt, so a failed load is logged once and not retried on each call.
        textureTried_ = true;
        if (imagePath_.empty()) {
            ELOGE("TMX", "tileset '%s': image '%s' not found; its tiles are not drawn",
                  name_.c_str(), imageSource_.c_str());
        } else {
            texture_ = TextureCache::getInstance().addImage(imagePath_);
            if (!texture_) {
                ELOGE("TMX", "tileset '%s': image '%s' cannot be read; its tiles are not drawn",
                      name_.c_str(), imagePath_.c_str());
            }
        }
    }
    return texture_.get();
}

}  // namespace engine
