#pragma once
// The dialog after a lost level: retry, skip to the next level, or the map.

#include "engine/text/label_bmfont.h"
#include "engine/text/label_ttf.h"
#include "ui/dialog_layer.h"

namespace screens {

class GameFailLayer : public ui::DialogLayer {
public:
    static constexpr const char* kUIFile = "GameFailLayer.ui";
    static constexpr const char* kClassName = "GameFailLayer";

    static engine::RefPtr<GameFailLayer> create();
    static engine::RefPtr<GameFailLayer> getLayer();
    const char* registeredName() const override { return kClassName; }

    bool assignMember(const std::string& name, engine::Node* node) override;
    engine::ControlHandler resolveControlHandler(const std::string& name) override;
    void onNodeLoaded() override;
    // Tags: 0 map, 1 retry, 2 next level.
    void onButtonClicked(engine::Node* sender, engine::ControlEvent event);
    // The level after the current one has been unlocked before.
    static bool nextLevelUnlocked();
    // Back leads to the level map, as the close button does.
    void onBackKey() override;

    engine::RefPtr<engine::Layer> layerButtons;
    engine::RefPtr<engine::LabelBMFont> lbTitle;
    // A bitmap-font or a system-font label.
    engine::RefPtr<engine::Node> lbContent;

protected:
    GameFailLayer() = default;
};

using GameFailLayerLoader = ui::LayerLoader<GameFailLayer>;

}  // namespace screens
