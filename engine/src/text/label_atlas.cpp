/*
 * Draws text from a picture cut into equal cells, one character per cell, counted row by row from
 * a start character. Text is decoded to code points when it is set, and the node's size follows
 * from their count and the cell size. At draw time each code point is turned into a pixel
 * rectangle of the map and goes out as one quad. Cell sizes are kept in points and become map
 * pixels through the texture's scale.
 */
#include "engine/text/label_atlas.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/render/draw_list.h"
#include "engine/render/quad_helpers.h"
#include "engine/text/text_layout.h"

namespace engine {

RefPtr<LabelAtlas> LabelAtlas::create(const std::string& text, const std::string& mapFile,
                                      int itemWidth, int itemHeight, int startChar) {
    RefPtr<Texture> map = TextureCache::getInstance().addImage(mapFile);
    if (!map) {
        ELOGE("LabelAtlas", "%s: character map cannot be loaded", mapFile.c_str());
        return {};
    }
    return create(text, std::move(map), itemWidth, itemHeight, startChar);
}

RefPtr<LabelAtlas> LabelAtlas::create(const std::string& text, RefPtr<Texture> map, int itemWidth,
                                      int itemHeight, int startChar) {
    if (!map || itemWidth <= 0 || itemHeight <= 0) {
        ELOGE("LabelAtlas", "%s: no map or a cell of %dx%d",
              map ? map->getName().c_str() : "(none)", itemWidth, itemHeight);
        return {};
    }
    RefPtr<LabelAtlas> label(new LabelAtlas());
    label->texture_ = std::move(map);
    label->itemWidth_ = itemWidth;
    label->itemHeight_ = itemHeight;
    label->startChar_ = startChar;
    // Must come after the cell size is stored, because it ends in updateSize(), which multiplies
    // by it.
    label->setString(text);
    return label;
}

void LabelAtlas::setString(const std::string& text) {
    text_ = boundedLabelText(text, "LabelAtlas");
    std::vector<char32_t> codes = decodeUtf8(text);
    codes_.assign(codes.begin(), codes.end());
    updateSize();
}

void LabelAtlas::setTexture(RefPtr<Texture> map) {
    // A null map is ignored and the current one kept.
    if (!map) return;
    texture_ = std::move(map);
    updateSize();
}

bool LabelAtlas::setTexture(const std::string& mapFile) {
    RefPtr<Texture> map = TextureCache::getInstance().addImage(mapFile);
    if (!map) return false;
    setTexture(std::move(map));
    return true;
}

void LabelAtlas::updateSize() {
    setContentSize(Size(float(codes_.size()) * float(itemWidth_), float(itemHeight_)));
}

// Gives false for a character the map has no cell for. With 16x32-point cells, a scale of 2, a
// 320x128-pixel map and a start of '0' (48), cells are 32x64 pixels in 10 columns and 2 rows; '7'
// is index 7, at x 224, y 0.
bool LabelAtlas::cellFor(char32_t c, Rect& pixels) const {
    if (!texture_) return false;
    const float scale = texture_->getScale();
    const int cellW = int(std::lround(float(itemWidth_) * scale)),
              cellH = int(std::lround(float(itemHeight_) * scale));
    if (cellW <= 0 || cellH <= 0) return false;
    int columns = texture_->pixelsWide() / cellW;
    int rows = texture_->pixelsHigh() / cellH;
    long index = long(c) - startChar_;
    if (columns <= 0 || index < 0 || index >= long(columns) * rows) return false;
    pixels = Rect(float((index % columns) * cellW), float((index / columns) * cellH), float(cellW),
                  float(cellH));
    return true;
}

void LabelAtlas::draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t opacity) {
    if (!texture_ || opacity == 0) return;
    const float w = float(itemWidth_), h = float(itemHeight_);
    Color4B color(color_, opacity);
    for (size_t i = 0; i < codes_.size(); ++i) {
        Rect cell;
        // Skipped characters still hold their place, since x comes from i; the text keeps its
        // fixed pitch and matches updateSize().
        if (!cellFor(codes_[i], cell)) continue;
        detail::addRectQuad(list, texture_.get(), BlendMode::Alpha, nodeToWorld,
                            Rect(float(i) * w, 0, w, h), detail::uvOf(texture_.get(), cell), color);
    }
}

}  // namespace engine
