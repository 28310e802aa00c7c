// Finding a possible move, the blinking hint, and reshuffling a board without moves.
#include "board/game_scene.h"

namespace candymode {

// Placeholders until the move search is built.
bool GameScene::findSolution() { return false; }
void GameScene::findSolutionRetry() {}
void GameScene::promptCandys(Candy*, Candy*, Candy*) {}
void GameScene::cancelPromptCandys() {}
void GameScene::onShowNoSwap(engine::Node*) {}
void GameScene::shuffleCandys() {}

}  // namespace candymode
