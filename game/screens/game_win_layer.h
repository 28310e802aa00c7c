#pragma once
// The dialog after a won level: the best score, the coins just earned and up to three stars
// lighting one after another; next level, replay or the map. It listens for share results
// while it exists and rewards the first completed share of each level with 3 coins.

#include "engine/nodes/sprite.h"
#include "engine/text/label_bmfont.h"
#include "engine/text/label_ttf.h"
#include "services/share_callback.h"
#include "ui/dialog_layer.h"

namespace screens {

class GameWinLayer : public ui::DialogLayer, public services::ShareCallback {
public:
    static constexpr const char* kUIFile = "GameWinLayer.ui";
    static constexpr const char* kClassName = "GameWinLayer";
    static constexpr int kShareReward = 3;

    static engine::RefPtr<GameWinLayer> create();
    // The dialog for a win that earned `coins`, not added anywhere.
    static engine::RefPtr<GameWinLayer> getLayer(int coins);
    ~GameWinLayer() override;
    const char* registeredName() const override { return kClassName; }

    bool assignMember(const std::string& name, engine::Node* node) override;
    engine::ControlHandler resolveControlHandler(const std::string& name) override;
    void onNodeLoaded() override;
    void onEnter() override;

    // lbCoins with `shown` of the coins earned, popping as it counts up.
    void showCoinsEarned(int shown);
    // Lights star `index` of starLayer.
    void onShowStar(engine::Node* node, int index);
    void onUmShared(int err, const char* des) override;
    // Tags: 0 map, 1 next level, 2 replay, 3 share the level.
    void onButtonClicked(engine::Node* sender, engine::ControlEvent event);
    // Back leads to the level map, as the close button does.
    void onBackKey() override;

    engine::RefPtr<engine::Layer> layerButtons, starLayer;
    engine::RefPtr<engine::LabelBMFont> lbScore, lbCoins, lbTitle;
    // The reward a first share of the level pays, beside the share button (optional in the file).
    engine::RefPtr<engine::LabelTTF> lbShareReward;
    // Shown when the win beat the best score stored before it.
    engine::RefPtr<engine::Node> lbNewBest;
    int coins = 0;
    // Stars this win shows (set when the dialog is shown).
    int stars = 0;

protected:
    GameWinLayer();
};

using GameWinLayerLoader = ui::LayerLoader<GameWinLayer>;

}  // namespace screens
