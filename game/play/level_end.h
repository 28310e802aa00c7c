#pragma once
// The dialogs that close a level: the win dialog, the fail dialog and the continue-or-quit
// dialog. The level scene opens them through this seam so that it does not depend on the
// screens; the screens install the real dialogs with setLevelEndDialogs(). Until they do, a
// stand-in logs what would open and records it in the scene (GameScene::openedDialogs), which is
// what tests and the headless runner's dump look at.

#include <memory>
#include <string>

namespace board {
struct LevelState;
}

namespace play {

class GameScene;

// One dialog the stand-in was asked to open: the dialog's class name and its argument (the coins
// of a win, the type of a continue dialog, 0 for a loss).
struct OpenedDialog {
    std::string name;
    int value = 0;
};

class LevelEndDialogs {
public:
    virtual ~LevelEndDialogs() = default;
    // GameWinLayer::getLayer(coins), added to the scene at z-order 200.
    virtual void openWin(GameScene& scene, int coins) = 0;
    // GameFailLayer::getLayer(), added to the scene at z-order 200.
    virtual void openFail(GameScene& scene) = 0;
    // screens::GameBackLayer::getLayer(type, state), added to the scene without a z-order.
    // Type 2: the level is lost, five more moves are offered (GameScene::addStep(5)) or the
    // player gives up (GameScene::showFinishBar(false)). Type 1: the player asks to leave.
    virtual void openContinue(GameScene& scene, int type, board::LevelState* state) = 0;
};

// The dialogs in use: the installed ones, or the recording stand-in.
LevelEndDialogs& levelEndDialogs();
// Installs the real dialogs; an empty pointer puts the stand-in back.
void setLevelEndDialogs(std::unique_ptr<LevelEndDialogs> dialogs);

// Class names the stand-in records.
inline constexpr const char* kWinDialog = "GameWinLayer";
inline constexpr const char* kFailDialog = "GameFailLayer";
inline constexpr const char* kContinueDialog = "GameBackLayer";

}  // namespace play
