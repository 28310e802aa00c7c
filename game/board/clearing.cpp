// Hitting cells: scores, ice, blockers, locks, neighbour damage, and the specials' effects.
#include "board/game_scene.h"

namespace candymode {

// Placeholders until the move pipeline is built.
int GameScene::removeCandy(int, int, bool) { return 0; }
void GameScene::showScore(int, int, int, int score) { addScore(score); }
void GameScene::popChain(int, int, int, int) {}
void GameScene::popH(int, int) {}
void GameScene::popS(int, int) {}
void GameScene::popBZ(int, int) {}
void GameScene::popCS(int, int, int) {}
void GameScene::delayPopChain(int) {}
void GameScene::delayPopCSFinish() {}
void GameScene::updateRationPower(int) {}

}  // namespace candymode
