/*
 * Draws text from a texture cut into equal cells, one cell per character code, counting up from
 * startChar. Both create overloads end in the one that checks its input and fills the label.
 * Setting text or texture recomputes the content size, and draw looks up each code's cell and
 * emits one quad for it. Cell sizes are in texture pixels; dividing by the texture's scale gives
 * node units.
 */
#include "engine/label_atlas.h"

#include "engine/draw_list.h"
#include "engine/log.h"
#include "engine/text_layout.h"
#include "quad_helpers.h"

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
    // cellFor divides by the cell size, so a zero must never get into a label.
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
    // Comes last because setString computes the content size from the texture and cell size set
    // above.
    label->setString(text);
    return label;
}

void LabelAtlas::setString(const std::string& text) {
    text_ = text;
    std::vector<char32_t> codes = decodeUtf8(text);
    codes_.assign(codes.begin(), codes.end());
    updateSize();
}

// A null map is ignored and the current one stays. A new map may have another scale, hence the new
// size.
void LabelAtlas::setTexture(RefPtr<Texture> map) {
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

// Counts decoded codes, not bytes, including those with no cell. Five codes with 16 by 32 pixel
// cells at scale 2 give a size of 40 by 16.
void LabelAtlas::updateSize() {
    float scale = texture_ ? texture_->getScale() : 1.0f;
    setContentSize(
        Size(float(codes_.size()) * float(itemWidth_) / scale, float(itemHeight_) / scale));
}

// Cells run left to right, then down. With a 160 by 32 map, 16 by 16 cells and startChar 48, code
// 65 has index 17, which is column 7 of row 1, so its cell starts at pixel (112, 16). Codes before
// startChar or past the last whole cell return false.
bool LabelAtlas::cellFor(char32_t c, Rect& pixels) const {
    if (!texture_) return false;
    int columns = texture_->pixelsWide() / itemWidth_;
    int rows = texture_->pixelsHigh() / itemHeight_;
    long index = long(c) - startChar_;
    if (columns <= 0 || index < 0 || index >= long(columns) * rows) return false;
    pixels = Rect(float((index % columns) * itemWidth_), float((index / columns) * itemHeight_),
                  float(itemWidth_), float(itemHeight_));
    return true;
}

void LabelAtlas::draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t opacity) {
    if (!texture_ || opacity == 0) return;
    const float scale = texture_->getScale();
    const float w = float(itemWidth_) / scale, h = float(itemHeight_) / scale;
    Color4B color(color_, opacity);
    for (size_t i = 0; i < codes_.size(); ++i) {
        Rect cell;
        // A code without a cell draws nothing but keeps its place, since the position comes from
        // i: a space missing from the map still leaves a gap.
        if (!cellFor(codes_[i], cell)) continue;
        list.addQuad(texture_.get(), BlendMode::Alpha,
                     detail::makeQuad(nodeToWorld, Rect(float(i) * w, 0, w, h),
                                      detail::uvOf(texture_.get(), cell), color));
    }
}

}  // namespace engine
