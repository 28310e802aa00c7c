/*
 * Draws a solid rectangle of the node's content size as one untextured quad; the colour's alpha is
 * kept as the node's opacity, not in its colour.
 */
#include "engine/nodes/layer_color.h"

#include "engine/scene/director.h"

namespace engine {

RefPtr<LayerColor> LayerColor::create(Color4B color) {
    Size s = Director::getInstance().getVisibleSize();
    return create(color, s.width, s.height);
}

RefPtr<LayerColor> LayerColor::create(Color4B color, float width, float height) {
    RefPtr<LayerColor> l(new LayerColor());
    l->setColor({color.r, color.g, color.b});
    l->setOpacity(color.a);
    l->setContentSize({width, height});
    return l;
}

void LayerColor::draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t opacity) {
    if (opacity == 0 || contentSize_.width <= 0 || contentSize_.height <= 0) return;
    Color4B c(color_, opacity);
    const float w = contentSize_.width, h = contentSize_.height;
    // The corners go row by row, and each is transformed separately, so rotation and skew reach
    // the quad as well.
    const Vec2 corners[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    Quad q{};
    for (int i = 0; i < 4; ++i) {
        Vec2 p = nodeToWorld.apply(corners[i]);
        q.v[i] = {p.x, p.y, 0, 0, c};
    }
    list.addQuad(nullptr, blend_, q);
}

}  // namespace engine
