#pragma once
// A named rectangle of a texture: what a sprite shows. Trimmed frames remember their untrimmed
// size and where the trimmed part sits in it.

#include <string>

#include "engine/base/geometry.h"
#include "engine/render/texture.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    // rectInPixels: y counted from the top of the texture. offset: points, y up, of the trimmed
    // rectangle's centre from the untrimmed centre. originalSize: untrimmed size in points.
    static RefPtr<SpriteFrame> create(RefPtr<Texture> texture, Rect rectInPixels, Vec2 offset,
                                      Size originalSize, std::string name = "") {
        RefPtr<SpriteFrame> f(new SpriteFrame());
        f->texture_ = std::move(texture);
        f->rect_ = rectInPixels;
        f->offset_ = offset;
        f->originalSize_ = originalSize;
        f->name_ = std::move(name);
        return f;
    }
    // The whole texture, untrimmed.
    static RefPtr<SpriteFrame> createWithTexture(RefPtr<Texture> texture, std::string name = "") {
        if (!texture) return {};
        Rect r(0, 0, static_cast<float>(texture->pixelsWide()),
               static_cast<float>(texture->pixelsHigh()));
        Size s = texture->getContentSize();
        return create(std::move(texture), r, {}, s, std::move(name));
    }

    Texture* getTexture() const { return texture_.get(); }
    const RefPtr<Texture>& texturePtr() const { return texture_; }
    Rect getRectInPixels() const { return rect_; }
    // The trimmed rectangle's size in points.
    Size getSize() const {
        float s = texture_ ? texture_->getScale() : 1.0f;
        return {rect_.size.width / s, rect_.size.height / s};
    }
    Vec2 getOffset() const { return offset_; }
    Size getOriginalSize() const { return originalSize_; }
    const std::string& getName() const { return name_; }

private:
    SpriteFrame() = default;
    RefPtr<Texture> texture_;
    Rect rect_;
    Vec2 offset_;
    Size originalSize_;
    std::string name_;
};

}  // namespace engine
