/*
 * Draws a picture cut into a 3 by 3 grid, so the borders can keep their thickness while the middle
 * stretches. The factories end in createWithSpriteFrame, which hands the frame to setSpriteFrame;
 * there the requested insets are clamped to the picture and the content size is reset. fillSlices
 * pairs node rectangles in points with texture rectangles in pixels, and draw caches the result as
 * quads. The setters mark that cache stale with a count of -1, while draw itself notices a changed
 * content or texture size.
 */
#include "engine/nodes/scale9_sprite.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/render/draw_list.h"
#include "engine/render/quad_helpers.h"
#include "engine/render/sprite_frame_cache.h"

namespace engine {

Scale9Sprite::Scale9Sprite() {
    anchorPoint_ = Vec2(0.5f, 0.5f);
}

RefPtr<Scale9Sprite> Scale9Sprite::create(const std::string& file, Rect capInsets) {
    RefPtr<Texture> tex = TextureCache::getInstance().addImage(file);
    if (!tex) {
        ELOGE("Scale9", "%s: picture not found", file.c_str());
        return {};
    }
    return createWithSpriteFrame(SpriteFrame::createWithTexture(tex, file), capInsets);
}

RefPtr<Scale9Sprite> Scale9Sprite::createWithSpriteFrameName(const std::string& frameName,
                                                             Rect capInsets) {
    RefPtr<SpriteFrame> frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!frame) {
        ELOGE("Scale9", "%s: no such sprite frame", frameName.c_str());
        return {};
    }
    return createWithSpriteFrame(frame, capInsets);
}

RefPtr<Scale9Sprite> Scale9Sprite::createWithSpriteFrame(RefPtr<SpriteFrame> frame,
                                                         Rect capInsets) {
    if (!frame || !frame->getTexture()) return {};
    RefPtr<Scale9Sprite> s(new Scale9Sprite());
    // The request goes in first, because setSpriteFrame works out insets_ from requestedInsets_.
    s->requestedInsets_ = capInsets;
    s->setSpriteFrame(std::move(frame));
    return s;
}

// Null leaves the current frame in place. Clamping starts again from the original request, so
// insets cut down for a small frame recover on a larger one. A custom content size has to be set
// after this call, which overwrites it.
void Scale9Sprite::setSpriteFrame(RefPtr<SpriteFrame> frame) {
    if (!frame) return;
    frame_ = std::move(frame);
    drawnCount_ = -1;
    insets_ = effectiveInsets(requestedInsets_);
    setContentSize(getOriginalSize());
}

void Scale9Sprite::setCapInsets(Rect capInsets) {
    requestedInsets_ = capInsets;
    insets_ = effectiveInsets(capInsets);
    drawnCount_ = -1;
}

Size Scale9Sprite::getOriginalSize() const {
    return frame_ ? frame_->getSize() : Size();
}

Rect Scale9Sprite::effectiveInsets(Rect r) const {
    Size s = getOriginalSize();
    // An all-zero rectangle selects equal thirds: a 90 by 60 picture gets its centre at (30, 20),
    // sized 30 by 20. An empty size with a non-zero origin counts as a real request and gives an
    // empty centre.
    if (r.size.width <= 0 && r.size.height <= 0 && r.origin.x == 0 && r.origin.y == 0)
        return Rect(s.width / 3, s.height / 3, s.width / 3, s.height / 3);
    // Keep the centre inside the picture whatever was asked.
    float x = std::clamp(r.minX(), 0.0f, s.width), y = std::clamp(r.minY(), 0.0f, s.height);
    // The size is limited to what remains past the origin: x 80 and width 50 in a picture 100 wide
    // become 80 and 20.
    float w = std::clamp(r.size.width, 0.0f, s.width - x),
          h = std::clamp(r.size.height, 0.0f, s.height - y);
    return Rect(x, y, w, h);
}

std::vector<Scale9Sprite::Slice> Scale9Sprite::slices() const {
    Slice buf[9];
    int n = fillSlices(buf);
    return std::vector<Slice>(buf, buf + n);
}

int Scale9Sprite::fillSlices(Slice (&out)[9]) const {
    int n = 0;
    if (!frame_ || !frame_->getTexture()) return n;
    const Size orig = getOriginalSize();
    const float scale = frame_->getTexture()->getScale();
    const Rect px = frame_->getRectInPixels();

    // Caps in points: left, right, top, bottom.
    float left = insets_.minX(), right = orig.width - insets_.maxX();
    float top = insets_.minY(), bottom = orig.height - insets_.maxY();
    const float W = contentSize_.width, H = contentSize_.height;
    // Caps shrink in proportion when the size has no room for them.
    float fx = (left + right > W && left + right > 0) ? W / (left + right) : 1.0f;
    float fy = (top + bottom > H && top + bottom > 0) ? H / (top + bottom) : 1.0f;

    const float xs[4] = {0, left * fx, W - right * fx, W};
    const float ys[4] = {0, bottom * fy, H - top * fy, H};  // node rows, from the bottom
    // Texture columns keep the full caps even when fx shrinks those of the node. Caps of 30 and 30
    // in a width of 40 give fx 2/3 and node columns 0, 20, 20, 40, so the cap art is squeezed, not
    // cropped.
    const float us[4] = {px.minX(), px.minX() + left * scale, px.maxX() - right * scale, px.maxX()};
    // Pixel rows of the node rows: the bottom row of the node is the bottom of the picture.
    const float vs[4] = {px.maxY(), px.maxY() - bottom * scale, px.minY() + top * scale, px.minY()};

    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Rect r(xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]);
            Rect p(us[col], vs[row + 1], us[col + 1] - us[col], vs[row] - vs[row + 1]);
            // Empty slices are dropped, so out can hold fewer than nine and an index in it does
            // not tell the grid cell.
            if (r.size.width <= 0 || r.size.height <= 0 || p.size.width <= 0 || p.size.height <= 0)
                continue;
            out[n++] = {r, p};
        }
    }
    return n;
}

void Scale9Sprite::draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t opacity) {
    if (!frame_ || opacity == 0) return;
    Texture* tex = frame_->getTexture();
    unsigned changes = Texture::sizeChanges();
    // Colour, opacity and transform are applied on each draw, so they are not part of this test.
    if (drawnCount_ < 0 || !(drawnSize_ == contentSize_) || drawnTextureSizeChanges_ != changes) {
        Slice slices[9];
        drawnCount_ = fillSlices(slices);
        for (int i = 0; i < drawnCount_; ++i) {
            detail::UvRect uv = detail::uvOf(tex, slices[i].pixels);
            drawn_[i] = {slices[i].rect, uv.u0, uv.v0, uv.u1, uv.v1};
        }
        drawnSize_ = contentSize_;
        drawnTextureSizeChanges_ = changes;
    }
    Color4B color(color_, opacity);
    for (int i = 0; i < drawnCount_; ++i) {
        const DrawnSlice& d = drawn_[i];
        detail::addRectQuad(list, tex, BlendMode::Alpha, nodeToWorld, d.rect,
                            {d.u0, d.v0, d.u1, d.v1}, color);
    }
}

}  // namespace engine
