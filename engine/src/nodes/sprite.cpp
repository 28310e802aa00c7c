/*
 * Draws one sprite frame as a single textured quad. Each way of supplying a picture, be it a file,
 * a texture, a rectangle or a frame name, ends in the setSpriteFrame that takes a pointer, which
 * swaps frame_, drops the cached rectangle and resets the content size. When drawing,
 * cachedLocalRect reruns localRect only if the frame, content size, flips or texture sizes have
 * changed, and draw then moves the four corners into world space. localQuad builds the quad in
 * node space without the cache.
 */
#include "engine/nodes/sprite.h"

#include "engine/base/log.h"
#include "engine/render/sprite_frame_cache.h"

namespace engine {

RefPtr<Sprite> Sprite::create() {
    return RefPtr<Sprite>(new Sprite());
}

Sprite::Sprite() {
    anchorPoint_ = Vec2(0.5f, 0.5f);
}

RefPtr<Sprite> Sprite::create(const std::string& filename) {
    RefPtr<Texture> t = TextureCache::getInstance().addImage(filename);
    if (!t) return {};  // the cache has logged why
    return createWithTexture(std::move(t));
}

RefPtr<Sprite> Sprite::create(const std::string& filename, Rect rectInPoints) {
    RefPtr<Texture> t = TextureCache::getInstance().addImage(filename);
    if (!t) return {};
    return createWithTexture(std::move(t), rectInPoints);
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& frameName) {
    RefPtr<SpriteFrame> f = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!f) {
        ELOGE("sprite", "no sprite frame '%s' in the loaded sheets", frameName.c_str());
        return {};
    }
    return createWithSpriteFrame(std::move(f));
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(RefPtr<SpriteFrame> frame) {
    if (!frame) return {};
    RefPtr<Sprite> s = create();
    s->setSpriteFrame(std::move(frame));
    return s;
}

RefPtr<Sprite> Sprite::createWithTexture(RefPtr<Texture> texture) {
    if (!texture) return {};
    RefPtr<Sprite> s = create();
    s->setTexture(std::move(texture));
    return s;
}

RefPtr<Sprite> Sprite::createWithTexture(RefPtr<Texture> texture, Rect rectInPoints) {
    if (!texture) return {};
    RefPtr<Sprite> s = create();
    // The texture has to come first: setTextureRect does nothing without a frame and reads the
    // scale from that frame's texture.
    s->setTexture(std::move(texture));
    s->setTextureRect(rectInPoints);
    return s;
}

void Sprite::setSpriteFrame(RefPtr<SpriteFrame> frame) {
    if (!frame) return;
    frame_ = std::move(frame);
    rectCache_.frame = nullptr;  // a new frame may reuse the address of a freed one
    // The untrimmed size is used, so frames trimmed differently from equal originals give the node
    // the same size. A content size set earlier is lost.
    setContentSize(frame_->getOriginalSize());
}

bool Sprite::setSpriteFrame(const std::string& frameName) {
    RefPtr<SpriteFrame> f = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!f) {
        ELOGE("sprite", "no sprite frame '%s' in the loaded sheets", frameName.c_str());
        return false;
    }
    setSpriteFrame(std::move(f));
    return true;
}

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    if (!frame || !frame_) return false;
    if (frame == frame_.get()) return true;
    // Two separate frame objects count as the same picture when texture and pixel rectangle match;
    // name, offset and untrimmed size are not compared.
    return frame->getTexture() == frame_->getTexture() &&
           frame->getRectInPixels() == frame_->getRectInPixels();
}

void Sprite::setTexture(RefPtr<Texture> texture) {
    if (!texture) return;
    setSpriteFrame(SpriteFrame::createWithTexture(std::move(texture)));
}

void Sprite::setTextureRect(Rect r) {
    if (!frame_) return;
    float s = frame_->getTexture()->getScale();
    // The rectangle is in points of the texture, not relative to the current frame: at scale 2,
    // (10, 5, 20, 20) becomes pixels (20, 10, 40, 40). The new frame has no offset and r.size as
    // its original size, so any trimming of the old frame no longer applies.
    Rect px(r.origin.x * s, r.origin.y * s, r.size.width * s, r.size.height * s);
    setSpriteFrame(SpriteFrame::create(frame_->texturePtr(), px, {}, r.size, frame_->getName()));
}

Rect Sprite::getTextureRect() const {
    if (!frame_) return {};
    float s = frame_->getTexture()->getScale();
    Rect px = frame_->getRectInPixels();
    return {px.origin.x / s, px.origin.y / s, px.size.width / s, px.size.height / s};
}

// Needs a frame with a texture, which callers have to check first. contentSize_ enters only
// through mirroring, so changing it does not stretch the picture.
Sprite::LocalRect Sprite::localRect() const {
    const Texture* tex = frame_->getTexture();
    Size trimmed = frame_->getSize();
    Size original = frame_->getOriginalSize();
    Vec2 offset = frame_->getOffset();
    LocalRect r;
    // The trimmed rectangle sits centred in the untrimmed one, moved by the frame's offset.
    r.x0 = (original.width - trimmed.width) / 2 + offset.x;
    r.y0 = (original.height - trimmed.height) / 2 + offset.y;
    r.x1 = r.x0 + trimmed.width;
    r.y1 = r.y0 + trimmed.height;
    // Mirroring happens around the content rectangle, so a flipped trimmed frame stays in place.
    if (flipX_) {
        float w = contentSize_.width;
        // In a width of 100, a rectangle from 25 to 85 is mirrored to 15 to 75. Both edges are
        // computed before either is stored, since each new edge comes from the opposite old one.
        float nx0 = w - r.x1, nx1 = w - r.x0;
        r.x0 = nx0;
        r.x1 = nx1;
    }
    if (flipY_) {
        float h = contentSize_.height;
        float ny0 = h - r.y1, ny1 = h - r.y0;
        r.y0 = ny0;
        r.y1 = ny1;
    }
    Rect px = frame_->getRectInPixels();
    float tw = static_cast<float>(tex->pixelsWide()), th = static_cast<float>(tex->pixelsHigh());
    r.u0 = px.minX() / tw;
    r.u1 = px.maxX() / tw;
    r.vTop = px.minY() / th;
    r.vBottom = px.maxY() / th;
    // Mirroring above moved the rectangle but left x0 as its left edge, so the picture inside is
    // reversed by swapping texture coordinates.
    if (flipX_) std::swap(r.u0, r.u1);
    if (flipY_) std::swap(r.vTop, r.vBottom);
    return r;
}

// Needs a non-null frame_, which draw checks. Without a texture, rect keeps its old values, so the
// caller must test texture before reading it. The reference points at the sprite's own cache and
// changes with the next refill.
const Sprite::RectCache& Sprite::cachedLocalRect() const {
    RectCache& c = rectCache_;
    unsigned changes = Texture::sizeChanges();
    if (c.frame != frame_.get() || !(c.contentSize == contentSize_) || c.flipX != flipX_ ||
        c.flipY != flipY_ || c.textureSizeChanges != changes) {
        c.texture = frame_->getTexture();
        if (c.texture) c.rect = localRect();
        c.frame = frame_.get();
        c.contentSize = contentSize_;
        c.flipX = flipX_;
        c.flipY = flipY_;
        c.textureSizeChanges = changes;
    }
    return c;
}

Quad Sprite::localQuad(uint8_t opacity) const {
    Quad q{};
    Color4B col(color_, opacity);
    for (Vertex& v : q.v) v.color = col;
    // With nothing to show, the quad carries the colour but no computed corners.
    if (!frame_ || !frame_->getTexture()) return q;
    LocalRect r = localRect();
    q.v[0] = {r.x0, r.y0, r.u0, r.vBottom, col};
    q.v[1] = {r.x1, r.y0, r.u1, r.vBottom, col};
    q.v[2] = {r.x0, r.y1, r.u0, r.vTop, col};
    q.v[3] = {r.x1, r.y1, r.u1, r.vTop, col};
    return q;
}

void Sprite::draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t opacity) {
    if (!frame_) return;
    const RectCache& cache = cachedLocalRect();
    if (!cache.texture) return;
    const LocalRect& r = cache.rect;
    Color4B col(color_, opacity);
    // Written straight into the list (see DrawList::addQuad).
    Quad& q = *list.addQuad(cache.texture, blend_);
    // The corner order matches localQuad: bottom left, bottom right, top left, top right. A change
    // to one has to be made in both.
    Vec2 p = nodeToWorld.apply({r.x0, r.y0});
    q.v[0] = {p.x, p.y, r.u0, r.vBottom, col};
    p = nodeToWorld.apply({r.x1, r.y0});
    q.v[1] = {p.x, p.y, r.u1, r.vBottom, col};
    p = nodeToWorld.apply({r.x0, r.y1});
    q.v[2] = {p.x, p.y, r.u0, r.vTop, col};
    p = nodeToWorld.apply({r.x1, r.y1});
    q.v[3] = {p.x, p.y, r.u1, r.vTop, col};
}

}  // namespace engine
