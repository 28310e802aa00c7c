// The six combinations of two special pieces swapped together.
#include "board/game_scene.h"

namespace candymode {

// Placeholders until the move pipeline is built.
void GameScene::onCandyHBiged(Candy*) {}
void GameScene::onCandyHPoped(Candy*) {}
void GameScene::onCandySBiged(Candy*) {}
void GameScene::onCandySPoped(Candy*) {}

}  // namespace candymode
