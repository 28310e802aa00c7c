#pragma once
// The settings dialog, opened from the title screen, the level map and the level scene: the music
// and sound switches, the way to the about dialog, and a quit button whose meaning follows the
// screen below (the level scene: leave the level; the map: the title screen; the title screen:
// end the game).

#include "ui/dialog_layer.h"

namespace screens {

class PauseLayer : public ui::DialogLayer {
public:
    static constexpr const char* kUIFile = "GameSetting.ui";
    static constexpr const char* kClassName = "GameSetting";
    static constexpr const char* kLevelMusic = "sounds/bg2.mp3";
    static constexpr const char* kMenuMusic = "sounds/bg1.mp3";

    static engine::RefPtr<PauseLayer> create();
    static engine::RefPtr<PauseLayer> getLayer();
    const char* registeredName() const override { return kClassName; }

    bool assignMember(const std::string& name, engine::Node* node) override;
    engine::ControlHandler resolveControlHandler(const std::string& name) override;
    void onNodeLoaded() override;
    // Tags: 0 close, 1 quit, 2 about, 3 music, 4 sound effects.
    void onButtonClicked(engine::Node* sender, engine::ControlEvent event);
    // The switch pictures of the buttons after the profile's switches.
    void updateToggleButtons();

    engine::RefPtr<engine::Layer> layerButtons;
    engine::RefPtr<engine::Node> nodeBottom;

protected:
    PauseLayer() = default;

private:
    void quit();
    void switchMusic();
};

using PauseLayerLoader = ui::LayerLoader<PauseLayer>;

}  // namespace screens
