// What the head-up panel tells the player as the level goes: the star markers light up with a
// pop as the score passes them, a reached goal shows a tick in place of its count, and the moves
// counter pops when the end-of-level bonus takes moves off it.
#include <algorithm>

#include "base/label_text.h"
#include "engine/nodes/clipping_node.h"
#include "engine/nodes/layer_color.h"
#include "engine/scene/actions.h"
#include "play/game_scene.h"
#include "play/star_markers.h"

namespace play {

namespace {
constexpr const char* kStarOff = "images/star_marker_off.png";
constexpr const char* kStarOn = "images/star_marker.png";
constexpr int kPopTag = 9001;
constexpr int kTickTagOffset = 10;

// A quick grow-and-settle back to the node's own scale.
void pop(engine::Node* node, float base, float peak) {
    if (!node) return;
    node->stopActionByTag(kPopTag);
    node->setScale(base);
    engine::RefPtr<engine::Action> a =
        engine::Sequence::create({engine::EaseSineOut::create(engine::ScaleTo::create(0.12f, peak)),
                                  engine::ScaleTo::create(0.18f, base)});
    a->setTag(kPopTag);
    node->runAction(a);
}

void setFrame(engine::Node* node, const char* frame) {
    auto* sprite = dynamic_cast<engine::Sprite*>(node);
    if (!sprite) return;
    sprite->setSpriteFrame(frame);
}

// Shows the tick of a count label (tag + 10) once its goal is reached; `replaces` hides the count
// meanwhile (the score goal keeps its number beside the tick).
void showTick(engine::Node* panel, int labelTag, bool reached, bool replaces = true) {
    if (!panel) return;
    engine::Node* label = panel->getChildByTag(labelTag);
    engine::Node* tick = panel->getChildByTag(labelTag + kTickTagOffset);
    if (!tick) return;
    bool was = tick->isVisible();
    tick->setVisible(reached);
    if (label && replaces) label->setVisible(!reached);
    if (reached && !was) pop(tick, 1.0f, 1.5f);
}

}  // namespace

void GameScene::placeStarMarkers() {
    if (!layerStars || !levelItem) return;
    float markerWidth = 0;
    for (int i = 0; i < 3; ++i)
        if (engine::Node* star = layerStars->getChildByTag(i))
            markerWidth = std::max(markerWidth, star->getContentSize().width * star->getScaleX());
    std::array<float, 3> x =
        starMarkerPositions({levelItem->onestar, levelItem->twostar, levelItem->threestar},
                            layerStars->getContentSize().width, markerWidth);
    for (int i = 0; i < 3; ++i)
        if (engine::Node* star = layerStars->getChildByTag(i)) star->setPositionX(x[i]);
}

void GameScene::showAskedFruitOnly() {
    if (!layerTargetFruit || !levelItem) return;
    // Tags of one fruit kind's slot: its picture, its count and the count's tick.
    const int slots[2][3] = {{0, 1, 11}, {2, 3, 13}};
    const float middle = layerTargetFruit->getContentSize().width / 2;
    for (int i = 0; i < 2; ++i) {
        bool asked = levelItem->fruit[i] > 0;
        bool alone = asked && levelItem->fruit[1 - i] <= 0;
        for (int tag : slots[i]) {
            engine::Node* n = layerTargetFruit->getChildByTag(tag);
            if (!n) continue;
            if (!asked) n->setVisible(false);
            if (alone) n->setPositionX(middle);
        }
    }
}

void GameScene::keepEffectsOnBoard() {
    if (!effectLayer || !bottomLayer || effectLayer->getParent() != this) return;
    engine::Node* frame = bottomLayer->getChildByName("boardFrame");
    if (!frame) return;
    // The frame's rectangle on the screen, which is this layer's space.
    engine::Size size = frame->getContentSize();
    engine::Vec2 lb = bottomLayer->convertToWorldSpace(frame->getPosition());
    engine::Vec2 rt = bottomLayer->convertToWorldSpace(frame->getPosition() +
                                                       engine::Vec2(size.width, size.height));
    engine::RefPtr<engine::LayerColor> stencil =
        engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), rt.x - lb.x, rt.y - lb.y);
    stencil->setPosition(lb);
    engine::RefPtr<engine::ClippingNode> clip = engine::ClippingNode::create(stencil);
    engine::RefPtr<engine::Layer> effects = effectLayer;
    int z = effects->getLocalZOrder();
    effects->removeFromParent(false);
    clip->addChild(effects);
    addChild(clip, z);
}

void GameScene::updateStarMarkers() {
    if (!layerStars || !levelItem) return;
    const int thresholds[3] = {levelItem->onestar, levelItem->twostar, levelItem->threestar};
    for (int i = 0; i < 3; ++i) {
        engine::Node* star = layerStars->getChildByTag(i);
        if (!star) continue;
        bool lit = goals_.score >= thresholds[i] && thresholds[i] > 0;
        bool wasLit = (starsLit_ & (1 << i)) != 0;
        if (lit == wasLit) continue;
        setFrame(star, lit ? kStarOn : kStarOff);
        if (lit) {
            starsLit_ |= 1 << i;
            pop(star, 1.0f, 1.8f);
        } else {
            starsLit_ &= ~(1 << i);
        }
    }
}

void GameScene::showGoalTicks() {
    if (!levelItem) return;
    switch (levelItem->stageType) {
        case data::LevelItem::kScore:
        case data::LevelItem::kTimed: {
            // The score's tick takes its star's place (tag 20) and keeps the number beside it.
            bool reached = goals_.score >= levelItem->onestar;
            showTick(layerTargetScore.get(), 0, reached, false);
            if (engine::Node* star =
                    layerTargetScore ? layerTargetScore->getChildByTag(20) : nullptr)
                star->setVisible(!reached);
            break;
        }
        case data::LevelItem::kIce:
            showTick(layerTargetIce.get(), 0, goals_.iceTotal > 0 && goals_.iceLeft <= 0);
            break;
        case data::LevelItem::kFruit:
            // A fruit kind the level does not ask for has no slot to tick.
            if (levelItem->fruit[0] > 0)
                showTick(layerTargetFruit.get(), 1, goals_.fruitLeft[0] <= 0);
            if (levelItem->fruit[1] > 0)
                showTick(layerTargetFruit.get(), 3, goals_.fruitLeft[1] <= 0);
            break;
        case data::LevelItem::kCollect:
            for (int i = 0; i < 3 && i < levelItem->targetCount; ++i)
                showTick(layerTargetRation.get(), 2 * i + 1, goals_.targetLeft[i] <= 0);
            break;
        default:
            break;
    }
}

void GameScene::showBonusMovesLeft(int moves) {
    base::setLabelFormat(lbLeftStep.get(), "%d", moves < 0 ? 0 : moves);
    pop(lbLeftStep.get(), lbLeftStepScale_, lbLeftStepScale_ * 1.35f);
}

}  // namespace play
