#include "screens/screen_flow.h"

#include <memory>

#include "engine/scene/director.h"
#include "play/game_scene.h"
#include "play/level_end.h"
#include "play/scene_dialogs.h"
#include "screens/game_back_layer.h"
#include "screens/game_fail_layer.h"
#include "screens/game_win_layer.h"
#include "screens/level_layer.h"
#include "screens/pause_layer.h"
#include "screens/pending_dialogs.h"
#include "ui/dialog_layer.h"

namespace screens {

namespace {
constexpr int kResultDialogZ = 200;

class ScreenLevelEndDialogs : public play::LevelEndDialogs {
public:
    void openWin(play::GameScene& scene, int coins) override {
        if (engine::RefPtr<GameWinLayer> dialog = GameWinLayer::getLayer(coins))
            scene.addChild(dialog, kResultDialogZ);
    }
    void openFail(play::GameScene& scene) override {
        if (engine::RefPtr<GameFailLayer> dialog = GameFailLayer::getLayer())
            scene.addChild(dialog, kResultDialogZ);
    }
    void openContinue(play::GameScene& scene, int type, board::LevelState* state) override {
        if (engine::RefPtr<screens::GameBackLayer> dialog =
                screens::GameBackLayer::getLayer(type, state))
            scene.addChild(dialog, kResultDialogZ);  // above the scene's bars, which sit at z 10
    }
};

// Settings is the real dialog; coin shop and not-enough-coins are still stand-ins
// (pending_dialogs.h).
class ScreenSceneDialogs : public play::SceneDialogs {
public:
    // The back key comes here too: with the settings open it closes them, and over any other
    // dialog it does nothing, so that presses never stack dialogs.
    void openSettings(play::GameScene& scene) override {
        bool otherDialog = false;
        for (const auto& child : scene.getChildren()) {
            if (auto* settings = dynamic_cast<PauseLayer*>(child.get())) {
                settings->close();
                return;
            }
            otherDialog = otherDialog || dynamic_cast<ui::DialogLayer*>(child.get());
        }
        if (!otherDialog) openSettingsDialog(scene, kResultDialogZ);
    }
    void openCoinShop(play::GameScene& scene) override {
        openCoinShopDialog(scene, kResultDialogZ);
    }
    void openNoCoins(play::GameScene& scene) override { openNoCoinsDialog(scene, kResultDialogZ); }
    void showLevelMap() override {
        engine::Director::getInstance().replaceScene(LevelLayer::scene());
    }
};
}  // namespace

void installScreenFlow() {
    play::setLevelEndDialogs(std::make_unique<ScreenLevelEndDialogs>());
    play::SceneDialogs::set(std::make_unique<ScreenSceneDialogs>());
}

void uninstallScreenFlow() {
    play::setLevelEndDialogs(nullptr);
    play::SceneDialogs::set(nullptr);
}

}  // namespace screens
