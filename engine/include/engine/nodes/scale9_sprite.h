#pragma once
// A nine-slice picture: the corners keep their size, the edges stretch along one axis and the
// centre along both when the node's size changes. When the size is smaller than the two caps
// together, the caps shrink in proportion and the middle vanishes. Anchor: the centre.

#include <string>

#include "engine/render/sprite_frame.h"
#include "engine/scene/node.h"

namespace engine {

class Scale9Sprite : public Node {
public:
    // capInsets: the stretched centre of the picture in points, from its top-left corner, y down
    // (as an image editor shows it). An empty rectangle means the middle third each way.
    // Empty results (with a log line) when the picture cannot be found.
    static RefPtr<Scale9Sprite> create(const std::string& file, Rect capInsets = Rect());
    static RefPtr<Scale9Sprite> createWithSpriteFrameName(const std::string& frameName,
                                                          Rect capInsets = Rect());
    static RefPtr<Scale9Sprite> createWithSpriteFrame(RefPtr<SpriteFrame> frame,
                                                      Rect capInsets = Rect());

    // A new picture; the size becomes its size.
    void setSpriteFrame(RefPtr<SpriteFrame> frame);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    void setCapInsets(Rect capInsets);
    // The insets in use (the middle third when none were given).
    Rect getCapInsets() const { return insets_; }
    // The picture's own size in points.
    Size getOriginalSize() const;
    // The same as setContentSize: the size the picture is stretched to.
    void setPreferredSize(Size size) { setContentSize(size); }
    Size getPreferredSize() const { return contentSize_; }

    struct Slice {
        Rect rect;    // node space, points, y up
        Rect pixels;  // of the texture, y from the top
    };
    // The slices drawn at the current size (empty ones left out), bottom row first.
    std::vector<Slice> slices() const;

    void draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t opacity) override;

protected:
    Scale9Sprite();
    Rect effectiveInsets(Rect requested) const;
    // What slices() returns, without a heap allocation (draw runs every frame); the count.
    int fillSlices(Slice (&out)[9]) const;

    // The slices of the last draw with their texture coordinates, kept while the frame, insets,
    // content size and texture sizes stay as they were.
    struct DrawnSlice {
        Rect rect;
        float u0, v0, u1, v1;
    };
    DrawnSlice drawn_[9]{};
    int drawnCount_ = -1;  // -1: stale
    Size drawnSize_;
    unsigned drawnTextureSizeChanges_ = 0;

    RefPtr<SpriteFrame> frame_;
    Rect requestedInsets_;
    Rect insets_;
};

}  // namespace engine
