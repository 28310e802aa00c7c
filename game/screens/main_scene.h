#pragma once
// The title screen: the logo, the start button, and entries for feedback, settings and more
// games. The first screen of the game; Start leads to the level map.

#include "engine/nodes/sprite.h"
#include "engine/scene/scene.h"
#include "engine/text/label_bmfont.h"
#include "engine/ui/menu.h"
#include "ui/screen_layer.h"

namespace screens {

class MainScene : public ui::ScreenLayer {
public:
    static constexpr const char* kUIFile = "MainScene.ui";
    static constexpr const char* kClassName = "MainScene";

    static engine::RefPtr<MainScene> create();
    // A new scene holding the title layer read from its UI file.
    static engine::RefPtr<engine::Scene> scene();
    const char* registeredName() const override { return kClassName; }

    bool assignMember(const std::string& name, engine::Node* node) override;
    engine::MenuCallback resolveMenuHandler(const std::string& name) override;
    engine::ControlHandler resolveControlHandler(const std::string& name) override;
    void onNodeLoaded() override;

    // Menu items by tag: 0 start, 1 feedback, 2 settings, 3 more games.
    void onMenuClicked(engine::Node* sender);
    // The control button with tag 0 opens the game's web page.
    void onButtonClicked(engine::Node* sender, engine::ControlEvent event);
    // Ends the application.
    void keyBackClicked() override;

    // `layerCenter`'s scale for a screen of this height: height / 480 within 0.8 .. 1.0.
    static float centerScale(float screenHeight);

    engine::RefPtr<engine::Menu> menu, menuBottom;
    engine::RefPtr<engine::Layer> layerCenter;
    engine::RefPtr<engine::LabelBMFont> lbStart, lbFeedback, lbMore;
    engine::RefPtr<engine::Sprite> logo;
    engine::RefPtr<engine::Node> nodeBottom;
    // The game's web page (the host opens it).
    engine::RefPtr<engine::ControlButton> btnWeb;

protected:
    MainScene() = default;
};

using MainSceneLoader = ui::LayerLoader<MainScene>;

}  // namespace screens
