#pragma once
// A node that shows a rectangle of a texture: a whole picture file, a frame of a sprite sheet or
// any part of a texture. Its content size is the frame's untrimmed size, so a trimmed frame sits
// where the untrimmed picture would. Colour and opacity tint what is drawn (vertex colour x
// texture); opacity cascades from the ancestors.

#include <string>

#include "engine/render/draw_list.h"
#include "engine/render/sprite_frame.h"
#include "engine/scene/node.h"

namespace engine {

class Sprite : public Node {
public:
    // An empty sprite: draws nothing until it gets a frame or a texture.
    static RefPtr<Sprite> create();
    // A picture file through the TextureCache; empty (with a log line) when it cannot be loaded.
    static RefPtr<Sprite> create(const std::string& filename);
    // Part of a picture file; rect in points, y counted from the top of the picture.
    static RefPtr<Sprite> create(const std::string& filename, Rect rectInPoints);
    // A frame of a loaded sheet through the SpriteFrameCache; empty when no sheet has it.
    static RefPtr<Sprite> createWithSpriteFrameName(const std::string& frameName);
    static RefPtr<Sprite> createWithSpriteFrame(RefPtr<SpriteFrame> frame);
    // The whole texture, or the part rectInPoints (y from the top); empty for a null texture.
    static RefPtr<Sprite> createWithTexture(RefPtr<Texture> texture);
    static RefPtr<Sprite> createWithTexture(RefPtr<Texture> texture, Rect rectInPoints);

    // Shows another frame; the content size becomes the frame's untrimmed size.
    void setSpriteFrame(RefPtr<SpriteFrame> frame);
    // By name through the SpriteFrameCache; false (frame unchanged) when it is unknown.
    bool setSpriteFrame(const std::string& frameName);
    // The same as setSpriteFrame (the name animation code uses).
    void setDisplayFrame(RefPtr<SpriteFrame> frame) { setSpriteFrame(std::move(frame)); }
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    SpriteFrame* displayFrame() const { return frame_.get(); }
    bool isFrameDisplayed(const SpriteFrame* frame) const;

    // Shows the whole new texture (untrimmed).
    void setTexture(RefPtr<Texture> texture);
    Texture* getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }
    // Shows the part rectInPoints of the current texture (y from the top, untrimmed); the content
    // size becomes the rectangle's size.
    void setTextureRect(Rect rectInPoints);
    // The shown rectangle of the texture in points (y from the top).
    Rect getTextureRect() const;

    // Mirrors the picture inside the content rectangle; the node's geometry stays.
    void setFlipX(bool f) { flipX_ = f; }
    void setFlipY(bool f) { flipY_ = f; }
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }

    void setBlendMode(BlendMode b) { blend_ = b; }
    BlendMode getBlendMode() const { return blend_; }

    // The quad this sprite draws, in node space (tests and nodes built on sprites).
    Quad localQuad(uint8_t opacity) const;
    void draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t opacity) override;

protected:
    Sprite();

    // The drawn rectangle in node space and its texture coordinates (frame and texture set).
    struct LocalRect {
        float x0, y0, x1, y1;
        float u0, u1, vTop, vBottom;
    };
    LocalRect localRect() const;
    // localRect(), worked out again only when what it depends on changes: the frame (and its
    // texture's size), the flips or the content size. Sprites are drawn every frame; this keeps
    // the frame and its texture out of the drawing pass.
    struct RectCache;
    const RectCache& cachedLocalRect() const;
    struct RectCache {
        LocalRect rect{};
        Texture* texture = nullptr;          // the frame's; no rect without one
        const SpriteFrame* frame = nullptr;  // cleared whenever frame_ changes
        Size contentSize;
        unsigned textureSizeChanges = 0;
        bool flipX = false, flipY = false;
    };
    mutable RectCache rectCache_;

    RefPtr<SpriteFrame> frame_;
    bool flipX_ = false, flipY_ = false;
    BlendMode blend_ = BlendMode::Alpha;
};

}  // namespace engine
