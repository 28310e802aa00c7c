// Falling, sliding, portals, fruit exits and the refill from the top.
#include "board/game_scene.h"

namespace candymode {

// Placeholders until the move pipeline is built: nothing falls, the wave ends at once.
bool GameScene::clearResult(int combo) {
    onClearEndFinish(combo);
    return true;
}
bool GameScene::clearResult(int, int, int, int) { return false; }
void GameScene::onClearEnd(Candy*, int) {}
void GameScene::onClearEndFinish(int) { onHintHide(nullptr); }
void GameScene::moveCandy(int, int, int, int, int) {}
bool GameScene::checkMove() { return false; }
bool GameScene::isUpperCanProduce(int, int) { return false; }
bool GameScene::removeXR(int, int) { return false; }

}  // namespace candymode
