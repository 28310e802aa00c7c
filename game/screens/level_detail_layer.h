#pragma once
// The level start popup the map opens for one level: its number, the goal of its kind, the score
// one star needs and the stars already earned; Play opens the level. It neither tests nor takes
// lives: the map refuses the newest level without one, and the first swap takes it.

#include "engine/text/label_bmfont.h"
#include "ui/dialog_layer.h"

namespace screens {

class LevelDetailLayer : public ui::DialogLayer {
public:
    static constexpr const char* kUIFile = "LevelDetailLayer.ui";
    static constexpr const char* kClassName = "LevelDetailLayer";

    static engine::RefPtr<LevelDetailLayer> create();
    // The popup for `level` (a catalogue index, also the number shown), not added anywhere.
    static engine::RefPtr<LevelDetailLayer> getLayer(int level);
    const char* registeredName() const override { return kClassName; }

    // The localization key of the goal text of a goal kind (stageType 1..7); nullptr for others.
    static const char* targetTypeKey(int stageType);

    bool assignMember(const std::string& name, engine::Node* node) override;
    engine::ControlHandler resolveControlHandler(const std::string& name) override;
    void onNodeLoaded() override;
    void onEnter() override;
    // Tags: 0 close, 1 start the level.
    void onButtonClicked(engine::Node* sender, engine::ControlEvent event);

    engine::RefPtr<engine::Layer> layerButtons, starLayer;
    // Labels of either kind (bitmap or system font).
    engine::RefPtr<engine::Node> lbScoreTarget, lbTargetType, lbTitle;
    // The level's moves (or its clock) and the player's best score on it.
    engine::RefPtr<engine::Node> lbMoves, lbBest;
    // The level the popup was opened for.
    int level = 0;
    // Stars lit when the popup was loaded.
    int stars = 0;

protected:
    LevelDetailLayer() = default;
};

using LevelDetailLayerLoader = ui::LayerLoader<LevelDetailLayer>;

}  // namespace screens
