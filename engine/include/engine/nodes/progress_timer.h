#pragma once
// A picture shown in part, by a percentage: a bar that grows from its midpoint along the axes
// of its change rate, or a radial sweep clockwise from twelve o'clock around the midpoint.
// Colour and opacity tint the picture; the anchor is the centre, the size the picture's.

#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/sprite_frame.h"
#include "engine/scene/node.h"

namespace engine {

class Sprite;

enum class ProgressType { Radial, Bar };

class ProgressTimer : public Node {
public:
    // Empty for a null picture.
    static RefPtr<ProgressTimer> create(RefPtr<SpriteFrame> picture);
    static RefPtr<ProgressTimer> create(RefPtr<Texture> picture);
    // The sprite's frame, colour and opacity (the sprite itself is not kept).
    static RefPtr<ProgressTimer> create(const RefPtr<Sprite>& sprite);

    void setType(ProgressType type) { type_ = type; }
    ProgressType getType() const { return type_; }
    // Bar: where the bar starts, in fractions of the picture (0,0 lower-left; 0.5 grows both
    // ways). Radial: the centre of the sweep.
    void setMidpoint(Vec2 midpoint);
    Vec2 getMidpoint() const { return midpoint_; }
    // Bar: 1 on an axis lets the percentage shape it, 0 shows that axis whole; (1,0) is a
    // horizontal bar.
    void setBarChangeRate(Vec2 rate);
    Vec2 getBarChangeRate() const { return rate_; }
    // 0..100, clamped.
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }
    // Radial: sweep counter-clockwise.
    void setReverseDirection(bool reverse) { reverse_ = reverse; }
    bool isReverseDirection() const { return reverse_; }

    void setSpriteFrame(RefPtr<SpriteFrame> picture);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }

    // The quads drawn now, in node space (a radial sweep is made of triangles: quads whose last
    // two corners coincide).
    std::vector<Quad> localQuads(uint8_t opacity) const;
    void draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t opacity) override;

protected:
    ProgressTimer();
    // The picture's rectangle in node space (a trimmed frame sits where its untrimmed picture
    // would).
    Rect pictureRect() const;
    void barQuads(std::vector<Quad>& out, Color4B color) const;
    void radialQuads(std::vector<Quad>& out, Color4B color) const;

    RefPtr<SpriteFrame> frame_;
    ProgressType type_ = ProgressType::Radial;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1, 1};
    float percentage_ = 0;
    bool reverse_ = false;
};

}  // namespace engine
