/*
 * Holds one grid of tiles from a Tiled map and draws it. Cells are stored row by row from the top
 * as raw GIDs, with the flip flags in the same word, so the flags are masked off before the number
 * is used. Drawing goes through a cache of quads in the layer's own space with texture coordinates
 * worked out; draw() applies only the transform and colour. Changing a tile, or a texture changing
 * size, makes the next draw() rebuild the whole cache.
 */
#include "engine/tiles/tmx_layer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/render/draw_list.h"

namespace engine {

RefPtr<TMXLayer> TMXLayer::create(const std::string& name, Size layerSize, Size tileSize,
                                  float pixelsPerPoint, std::vector<uint32_t> gids,
                                  std::vector<RefPtr<TMXTileset>> tilesets) {
    // The list must hold exactly one entry per cell, which the index from indexOf() relies on
    // later.
    if (layerSize.width < 1 || layerSize.height < 1 || pixelsPerPoint <= 0 ||
        gids.size() !=
            static_cast<size_t>(layerSize.width) * static_cast<size_t>(layerSize.height)) {
        return {};
    }
    RefPtr<TMXLayer> layer(new TMXLayer());
    layer->layerName_ = name;
    layer->setName(name);
    layer->layerSize_ = layerSize;
    layer->tileSize_ = tileSize;
    layer->pixelsPerPoint_ = pixelsPerPoint;
    layer->tiles_ = std::move(gids);
    layer->tilesets_ = std::move(tilesets);
    // tileset_ becomes the set of the first non-empty tile, or the first set in the list when
    // there is no such tile or no set holds it.
    for (uint32_t raw : layer->tiles_) {
        if ((raw & ~kTMXFlagsMask) == 0) continue;
        layer->tileset_ = layer->tilesetForGID(raw);
        break;
    }
    if (!layer->tileset_ && !layer->tilesets_.empty()) layer->tileset_ = layer->tilesets_.front();
    layer->setContentSize({layerSize.width * tileSize.width, layerSize.height * tileSize.height});
    return layer;
}

// Coordinates count from the top-left cell and fractions are dropped: (3.7, 2) in a layer 10 wide
// is 2 * 10 + 3 = 23. The negated test also turns NaN away.
bool TMXLayer::indexOf(Vec2 tileCoord, size_t* index) const {
    if (!(tileCoord.x >= 0 && tileCoord.y >= 0 && tileCoord.x < layerSize_.width &&
          tileCoord.y < layerSize_.height)) {
        return false;
    }
    size_t x = static_cast<size_t>(tileCoord.x);
    size_t y = static_cast<size_t>(tileCoord.y);
    *index = y * static_cast<size_t>(layerSize_.width) + x;
    return true;
}

uint32_t TMXLayer::getTileGIDAt(Vec2 tileCoord) const {
    return getTileGIDAt(tileCoord, nullptr);
}

uint32_t TMXLayer::getTileGIDAt(Vec2 tileCoord, uint32_t* flags) const {
    size_t i = 0;
    uint32_t raw = indexOf(tileCoord, &i) ? tiles_[i] : 0;
    if (flags) *flags = raw & kTMXFlagsMask;
    return raw & ~kTMXFlagsMask;
}

void TMXLayer::setTileGID(uint32_t gid, Vec2 tileCoord, uint32_t flags) {
    size_t i = 0;
    if (!indexOf(tileCoord, &i)) return;
    uint32_t raw = gid | (flags & kTMXFlagsMask);
    // An empty cell is stored as plain 0, whatever flags came with it.
    tiles_[i] = (raw & ~kTMXFlagsMask) == 0 ? 0 : raw;
    drawCacheValid_ = false;
}

void TMXLayer::removeTileAt(Vec2 tileCoord) {
    setTileGID(0, tileCoord);
}

// Node space has y up while rows count downwards, so the row is turned over: with 8 rows of
// 32-point tiles, row 0 starts at y 224 and row 7 at 0.
Vec2 TMXLayer::getPositionAt(Vec2 tileCoord) const {
    return {std::floor(tileCoord.x) * tileSize_.width,
            (layerSize_.height - 1 - std::floor(tileCoord.y)) * tileSize_.height};
}

// With sets starting at 1 and 101, GID 150 goes to the second. If that set ends before 150 the
// answer is null; the first set is not tried.
TMXTileset* TMXLayer::tilesetForGID(uint32_t gid) const {
    gid &= ~kTMXFlagsMask;
    if (gid == 0) return nullptr;
    // Sets are sorted by first GID; the holder is the last one starting at or below gid.
    for (auto it = tilesets_.rbegin(); it != tilesets_.rend(); ++it) {
        if ((*it)->getFirstGid() <= gid) return (*it)->containsGID(gid) ? it->get() : nullptr;
    }
    return nullptr;
}

// Keeps the exact value next to the byte given to the node: 0.5 is stored as 0.5 and set as 128.
void TMXLayer::setLayerOpacity(float opacity) {
    layerOpacity_ = std::clamp(opacity, 0.0f, 1.0f);
    setOpacity(static_cast<uint8_t>(std::lround(layerOpacity_ * 255)));
}

void TMXLayer::buildDrawCache() {
    drawCache_.clear();
    drawCacheTextures_.clear();
    const size_t cols = static_cast<size_t>(layerSize_.width);
    for (size_t i = 0; i < tiles_.size(); ++i) {
        uint32_t raw = tiles_[i];
        uint32_t gid = raw & ~kTMXFlagsMask;
        if (gid == 0) continue;
        TMXTileset* set = tilesetForGID(gid);
        Texture* texture = set ? set->getTexture() : nullptr;
        if (!texture) continue;

        // Tiled puts a tile taller or wider than the grid on the cell's lower-left corner.
        Size px = set->getTileSizeInPixels();
        Vec2 offset = set->getTileOffsetInPixels();
        Vec2 origin = getPositionAt({static_cast<float>(i % cols), static_cast<float>(i / cols)});
        float x0 = origin.x + offset.x / pixelsPerPoint_;
        // The offset points down in the file, so it is subtracted. The far corner below uses the
        // set's own tile size, not the grid's, so large tiles grow up and to the right.
        float y0 = origin.y - offset.y / pixelsPerPoint_;
        float x1 = x0 + px.width / pixelsPerPoint_;
        float y1 = y0 + px.height / pixelsPerPoint_;

        Rect r = set->rectForLocalId(gid - set->getFirstGid());
        float tw = static_cast<float>(texture->pixelsWide());
        float th = static_cast<float>(texture->pixelsHigh());
        float u0 = r.minX() / tw, u1 = r.maxX() / tw;
        float v0 = r.minY() / th, v1 = r.maxY() / th;  // v grows downwards, as the rows do

        // Corners in the tile's own frame (y down): where each displayed corner samples from.
        // Tiled applies the diagonal flip first, then horizontal, then vertical; undo them in
        // reverse.
        static constexpr float kCorner[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};  // BL BR TL TR
        const float xs[4] = {x0, x1, x0, x1};
        const float ys[4] = {y0, y0, y1, y1};
        CachedTile tile{texture, {}};
        // With the horizontal and diagonal flags set, the bottom-left corner (0, 1) becomes (1, 1)
        // and the swap leaves it there, so it samples the picture's bottom right: a quarter turn
        // clockwise.
        for (int k = 0; k < 4; ++k) {
            float sx = kCorner[k][0], sy = kCorner[k][1];
            if (raw & kTMXFlippedVertically) sy = 1 - sy;
            if (raw & kTMXFlippedHorizontally) sx = 1 - sx;
            if (raw & kTMXFlippedDiagonally) std::swap(sx, sy);
            tile.quad.v[k] = Vertex{xs[k], ys[k], u0 + sx * (u1 - u0), v0 + sy * (v1 - v0), {}};
        }
        drawCache_.push_back(tile);
        bool known = false;
        for (const CachedTexture& t : drawCacheTextures_) known = known || t.texture == texture;
        if (!known)
            drawCacheTextures_.push_back({texture, texture->pixelsWide(), texture->pixelsHigh()});
    }
    drawCacheValid_ = true;
}

void TMXLayer::draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t opacity) {
    if (opacity == 0) return;
    // Cached texture coordinates were divided by these pixel sizes, so they no longer fit once a
    // picture gets other dimensions.
    for (const CachedTexture& t : drawCacheTextures_)
        if (t.texture->pixelsWide() != t.wide || t.texture->pixelsHigh() != t.high)
            drawCacheValid_ = false;
    if (!drawCacheValid_) buildDrawCache();
    const Color4B color(color_, opacity);
    for (const CachedTile& tile : drawCache_) {
        Quad& q = *list.addQuad(tile.texture, BlendMode::Alpha);
        for (int k = 0; k < 4; ++k) {
            const Vertex& local = tile.quad.v[k];
            Vec2 p = nodeToWorld.apply({local.x, local.y});
            q.v[k] = Vertex{p.x, p.y, local.u, local.v, color};
        }
    }
}

}  // namespace engine
