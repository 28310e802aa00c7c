// The player's side of the level scene: entering, touches and drags, boosters, buttons, the
// back key and leaving.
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

// Placeholders until input is built.
void GameScene::onEnter() { engine::Layer::onEnter(); }
void GameScene::onExit() { engine::Layer::onExit(); }
void GameScene::onShowIn(engine::Node*) { hasShowIn = true; }
void GameScene::showGuideLayer(int) {}
void GameScene::updatePropButtonEnable(int, bool) {}
void GameScene::updatePropCoinsShow(int) {}
void GameScene::onBack() {}
void GameScene::touchesBegan(const std::vector<engine::Touch*>&) {}
void GameScene::touchesMoved(const std::vector<engine::Touch*>&) {}
void GameScene::touchesEnded(const std::vector<engine::Touch*>&) {}
void GameScene::touchesCancelled(const std::vector<engine::Touch*>&) {}
void GameScene::keyBackClicked() {}

}  // namespace candymode
