#pragma once
// A layer filled with one colour. The fill covers the content size (the visible area unless told
// otherwise); opacity is the fill's alpha and cascades to the children as for any node.

#include "engine/render/draw_list.h"
#include "engine/scene/layer.h"

namespace engine {

class LayerColor : public Layer {
public:
    // Covers the visible area; color.a becomes the layer's opacity.
    static RefPtr<LayerColor> create(Color4B color);
    static RefPtr<LayerColor> create(Color4B color, float width, float height);

    void changeWidth(float w) { setContentSize({w, contentSize_.height}); }
    void changeHeight(float h) { setContentSize({contentSize_.width, h}); }
    void changeWidthAndHeight(float w, float h) { setContentSize({w, h}); }

    void setBlendMode(BlendMode b) { blend_ = b; }
    BlendMode getBlendMode() const { return blend_; }

    void draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t opacity) override;

protected:
    LayerColor() = default;
    BlendMode blend_ = BlendMode::Alpha;
};

}  // namespace engine
