// The player's side of the level scene: buttons, coins.
#include "board/game_scene.h"
#include "data/game_data.h"
#include "engine/log.h"
#include "shell/label_text.h"
#include "shell/sound.h"

namespace candymode {

void GameScene::updateCoins() { setLabelFormat(lbCoins.get(), "%d", GameData::getInstance()->getCoinsCount()); }

void GameScene::onButtonClicked(engine::Node* sender, engine::ControlEvent) {
    int tag = sender ? sender->getTag() : -1;
    playEffectIfOn("sounds/button_click.wav");
    ELOGD("GameScene", "onButtonClicked tag: %d", tag);
}

}  // namespace candymode
