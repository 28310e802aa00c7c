#include "screens/level_start.h"

#include "board/game_scene.h"
#include "engine/scene/director.h"

namespace screens {

void openLevelStart(engine::Node&, int) {
    engine::Director::getInstance().replaceScene(candymode::GameScene::scene());
}

}  // namespace screens
