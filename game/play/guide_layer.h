#pragma once
// The tutorial overlay of the level scene: a darkened screen with a cut-out rectangle of cells,
// a hand that shows the swap to make and a tip panel.

#include "engine/layer.h"

class GuideLayer : public engine::Layer {
public:
    // scale: the board's scale; origin: the board's lower-left corner on the screen; itemSize: 35.
    static engine::RefPtr<GuideLayer> create(int id, float scale, engine::Vec2 origin, float itemSize);
    // Shows the next step; false when the guide has ended.
    bool next();
    void hide();

    bool guiding = false;

protected:
    GuideLayer() = default;
};
