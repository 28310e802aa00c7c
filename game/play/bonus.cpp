// The end-of-level bonus: specials left on the board fire and moves left turn into points.
#include "board/game_scene.h"

namespace candymode {

// Placeholders until the bonus is built.
bool GameScene::awardTime() { return false; }
bool GameScene::hasPowerCandy() { return false; }
bool GameScene::startPopAllPower(bool) { return false; }
void GameScene::delayedStartPopAllPower() {}
void GameScene::delayedStartAwardStep() {}
bool GameScene::popAllPower(engine::Node*) { return false; }
void GameScene::popAwardDropCandy() {}
void GameScene::popAwardHSCandy() {}
void GameScene::onPowerDroped(Candy*) {}
void GameScene::onChangeType(Candy*) {}
void GameScene::onPowerPop(Candy*) {}
void GameScene::onClearResult() {}

}  // namespace candymode
