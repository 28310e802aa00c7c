/*
 * Keeps one replaceable handler for the level scene's dialog requests. The base methods open
 * nothing: each opening request is logged and stored by name, while the back key is reported as
 * not taken.
 */
#include "play/scene_dialogs.h"

#include "engine/base/log.h"

namespace play {

namespace {
std::unique_ptr<SceneDialogs>& slot() {
    static std::unique_ptr<SceneDialogs> dialogs = std::make_unique<SceneDialogs>();
    return dialogs;
}
}  // namespace

SceneDialogs& SceneDialogs::get() {
    return *slot();
}

void SceneDialogs::set(std::unique_ptr<SceneDialogs> dialogs) {
    // The slot is never left empty, so get() dereferences it unchecked.
    slot() = dialogs ? std::move(dialogs) : std::make_unique<SceneDialogs>();
}

void SceneDialogs::record(const char* what) {
    ELOGI("SceneDialogs", "not built yet: %s", what);
    requests_.emplace_back(what);
}

void SceneDialogs::openSettings(GameScene&) {
    record("settings");
}
void SceneDialogs::openCoinShop(GameScene&) {
    record("coinShop");
}
void SceneDialogs::openNoCoins(GameScene&) {
    record("noCoins");
}
void SceneDialogs::showLevelMap() {
    record("levelMap");
}
bool SceneDialogs::passBackToDialog(GameScene&) {
    return false;
}

}  // namespace play
