#pragma once
// The dialogs and screen changes the level scene asks for: settings, coin shop, not enough coins
// and the level map (the continue-or-quit dialog goes through play/level_end.h). The screens
// install their own implementation; until then the default one logs each request and keeps it in
// order, so tests (and the headless runner) can see what the scene asked for.

#include <memory>
#include <string>
#include <vector>

namespace play {

class GameScene;

class SceneDialogs {
public:
    virtual ~SceneDialogs() = default;

    // The one in use; the recording default until set() installs another.
    static SceneDialogs& get();
    // nullptr puts a fresh recording default back.
    static void set(std::unique_ptr<SceneDialogs> dialogs);

    // The settings dialog (PauseLayer) over the scene at z-order 200.
    virtual void openSettings(GameScene& scene);
    // The coin shop (GetCoinsLayout) at z-order 200.
    virtual void openCoinShop(GameScene& scene);
    // The not-enough-coins dialog (NoCoinsLayout) at z-order 200.
    virtual void openNoCoins(GameScene& scene);
    // Replaces the running scene by the level map (LevelLayer::scene()).
    virtual void showLevelMap();
    // Gives the back key to the topmost dialog open over the scene; false when there is none
    // (the default has no dialogs).
    virtual bool passBackToDialog(GameScene& scene);

    // What the default implementation was asked, in order: "settings", "coinShop", "noCoins",
    // "levelMap".
    const std::vector<std::string>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

protected:
    void record(const char* what);

private:
    std::vector<std::string> requests_;
};

}  // namespace play
