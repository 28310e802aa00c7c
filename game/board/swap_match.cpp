// Swapping two neighbouring pieces and finding the lines a piece completes.
#include "board/game_scene.h"

namespace candymode {

// Placeholders until the move pipeline is built.
void GameScene::swapCandy(Candy*, Candy*, bool) {}
void GameScene::onSwapEnd(Candy*, Candy*) {}
void GameScene::onSwapRecoverEnd(Candy*, Candy*) {}
bool GameScene::getResult(Candy*, int) { return false; }

}  // namespace candymode
