#pragma once
// A text drawn from a character map: a picture of equal cells holding consecutive characters
// from `startChar`, left to right, then top to bottom. Every character takes one cell; one the
// map does not hold leaves its cell empty. The texture can be swapped for another map of the
// same layout (a digit font in another colour).

#include <string>

#include "engine/render/texture.h"
#include "engine/scene/node.h"

namespace engine {

class LabelAtlas : public Node {
public:
    // itemWidth / itemHeight: a cell in points (pixels of the map divided by its scale, so 15 x 20
    // is 30 x 40 pixels of a picture at scale 2). Empty when the map cannot be loaded or the cell
    // size is not positive.
    static RefPtr<LabelAtlas> create(const std::string& text, const std::string& mapFile,
                                     int itemWidth, int itemHeight, int startChar);
    static RefPtr<LabelAtlas> create(const std::string& text, RefPtr<Texture> map, int itemWidth,
                                     int itemHeight, int startChar);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    void setTexture(RefPtr<Texture> map);
    // Loads through the texture cache; false (texture kept) when it cannot be loaded.
    bool setTexture(const std::string& mapFile);
    Texture* getTexture() const { return texture_.get(); }

    int getItemWidth() const { return itemWidth_; }
    int getItemHeight() const { return itemHeight_; }
    int getStartChar() const { return startChar_; }
    // The cell of a character in pixels of the map (y from the top); false when the map has none.
    bool cellFor(char32_t c, Rect& pixels) const;

    void draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t opacity) override;

protected:
    LabelAtlas() = default;
    void updateSize();

    std::string text_;
    std::u32string codes_;
    RefPtr<Texture> texture_;
    int itemWidth_ = 0, itemHeight_ = 0, startChar_ = 0;
};

}  // namespace engine
