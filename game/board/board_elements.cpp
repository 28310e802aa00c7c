// The settle step after a move and the board elements that act in it: countdown bombs,
// chocolate, machines and the bear.
#include "board/game_scene.h"

namespace candymode {

// Placeholders until the settle step is built: the move ends and input is released.
void GameScene::onHintHide(engine::Node*) { poping = false; }
void GameScene::getAroundCandies(Candy*, std::vector<Candy*>&) {}
void GameScene::addQKL() {}
bool GameScene::checkMachine() { return false; }
void GameScene::onCheckMachineChangeType(Candy*) {}
bool GameScene::checkBear() { return false; }
void GameScene::onBearMoved(engine::Node*) {}

}  // namespace candymode
