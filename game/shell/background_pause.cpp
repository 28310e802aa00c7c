/*
 * Looks for an undecided level among the running scene's children and opens its settings dialog if
 * no dialog is open.
 */
#include "shell/background_pause.h"

#include "engine/scene/director.h"
#include "play/game_scene.h"
#include "play/scene_dialogs.h"
#include "screens/screen_stack.h"

namespace shell {

void pauseForBackground() {
    engine::Scene* running = engine::Director::getInstance().getRunningScene();
    if (!running) return;
    play::GameScene* level = nullptr;
    for (auto& child : running->getChildren())
        if ((level = dynamic_cast<play::GameScene*>(child.get()))) break;
    // With the settings already open, openSettings would close them and undo the pause, so an open
    // dialog has to stop here.
    if (!level || level->isFinish || !screens::openDialogs().empty() ||
        !level->openedDialogs.empty())
        return;
    play::SceneDialogs::get().openSettings(*level);
}

}  // namespace shell
