#pragma once
// The tutorial overlay of the level scene: the screen is darkened except for a rectangle of
// cells, a hand shows the swap to make and a tip panel explains it. While a step with a hand is
// shown only touches inside the rectangle reach the board; a step without a hand is a message
// that any tap dismisses.

#include <functional>

#include "engine/nodes/clipping_node.h"
#include "engine/nodes/layer_color.h"
#include "engine/nodes/scale9_sprite.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/layer.h"
#include "engine/text/label_ttf.h"
#include "play/guide_table.h"

namespace play {

class GuideLayer : public engine::Layer {
public:
    static constexpr int kPictureTag = 1001;
    static constexpr int kTextTag = 1002;

    // id: a level number or a booster introduction (1001..1003); scale: the board's scale;
    // origin: the board's lower-left corner on the screen; itemSize: a cell's size (35). Shows
    // the first step at once, or ends at once when the guide has none.
    static engine::RefPtr<GuideLayer> create(int id, float scale, engine::Vec2 origin,
                                             float itemSize);

    // Shows the next step and returns it; null once the guide has ended (hidden, touches
    // released, `guiding` cleared).
    const GuideItem* next();
    // Makes the layer invisible while a move plays; it keeps its step.
    void hide();
    // Screen position of the lower-left corner of board cell (x, y).
    engine::Vec2 xyToBoxPos(int x, int y) const;

    bool touchBegan(engine::Touch* touch) override;
    // Lays the current tip out again; the scene calls it once the layer is on the scene, where
    // the tip can see the board's pieces and the head-up panel.
    void refreshTip();

    int guideId() const { return guideIndex + 1; }
    // The step on display, null before the first and after the last.
    const GuideItem* current() const { return currentItem ? &*currentItem : nullptr; }
    engine::Sprite* hand() const { return hand_.get(); }
    engine::Scale9Sprite* tipPanel() const { return panel_.get(); }
    // The "tap to continue" prompt of a message step.
    engine::Node* continueBar() const { return continueBar_.get(); }
    engine::ClippingNode* overlay() const { return clip_.get(); }

    // Set until the guide runs out of steps; the scene's settle step advances the guide while
    // it is set and removes the layer once it is clear.
    bool guiding = false;
    // Whether a swap step's move still makes a line on the board; a step whose move does not is
    // passed over. Unset, every step is shown.
    std::function<bool(const GuideItem&)> moveWorks;
    // Called once when the guide has shown its last step and ends.
    std::function<void()> onFinished;

protected:
    GuideLayer() = default;
    bool init(int id, float scale, engine::Vec2 origin, float itemSize);
    // The screen rectangle of the current step's cells.
    engine::Rect clipRect() const;
    void showTip(const GuideItem& item);
    // Places the panel above or below the cut-out, whichever side has room, clear of the
    // head-up panel; a message goes to the middle of the screen with its prompt under it.
    void placeTip(const GuideItem& item);
    // For a swap step: the two pieces the hand swaps, taken from the board, with a swap arrow;
    // false when the board is not at hand.
    bool showSwapPicture(const GuideItem& item);

    int guideIndex = 0;
    int stepIndex = 0;
    std::optional<GuideItem> currentItem;
    float scale_ = 1;
    engine::Vec2 origin_;
    float itemSize_ = 35;

    engine::RefPtr<engine::Sprite> hand_;
    engine::RefPtr<engine::Scale9Sprite> panel_;
    engine::RefPtr<engine::Node> continueBar_;
    engine::RefPtr<engine::ClippingNode> clip_;
};

}  // namespace play
