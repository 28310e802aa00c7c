#pragma once
// The continue-or-quit dialog over a running level. Type 2 (out of moves): five more moves for
// 15 coins, or give up. Type 1 (the player wants to leave): resume, or give up. It shows the
// level's progress from the scene's board::LevelState.

#include "board/level_state.h"
#include "engine/nodes/sprite.h"
#include "engine/text/label_bmfont.h"
#include "ui/dialog_layer.h"

namespace play {
class GameScene;
}

namespace screens {

class GameBackLayer : public ui::DialogLayer {
public:
    static constexpr const char* kUIFile = "candy/GameBack.ui";
    static constexpr const char* kClassName = "GameBack";
    static constexpr int kContinuePrice = 15;
    static constexpr int kTypeLeave = 1, kTypeOutOfMoves = 2;

    static engine::RefPtr<GameBackLayer> create();
    // `state` is read when the dialog is shown; it must outlive the dialog (the scene's own).
    static engine::RefPtr<GameBackLayer> getLayer(int type, board::LevelState* state);
    const char* registeredName() const override { return kClassName; }

    bool assignMember(const std::string& name, engine::Node* node) override;
    engine::ControlHandler resolveControlHandler(const std::string& name) override;
    void onNodeLoaded() override;
    void onEnter() override;
    void onButtonClicked(engine::Node* sender, engine::ControlEvent event);
    void onBackKey() override;

    engine::RefPtr<engine::Layer> layerButtons, layerTargetIce, layerTargetFruit, layerTargetRation;
    engine::RefPtr<engine::LabelBMFont> lbTitle, lbTargetScore;
    engine::RefPtr<engine::Sprite> lbTargetScoreChecked, iconAddFive;
    int type = kTypeOutOfMoves;
    board::LevelState* levelState = nullptr;

protected:
    GameBackLayer() = default;
    // How far the score row moves down to the card's middle when it is the only goal.
    static constexpr float kScoreRowDrop = 20;
    // Hides the fruit kinds the level does not ask for; a single kind moves to the middle.
    void showAskedFruitOnly(const board::LevelState& s);
    // The level scene the dialog lies on, or nullptr.
    play::GameScene* levelScene() const;
    // The lost level's fail banner and dialog follow.
    void giveUpOutOfMoves();
};

using GameBackLoader = ui::LayerLoader<GameBackLayer>;

}  // namespace screens
