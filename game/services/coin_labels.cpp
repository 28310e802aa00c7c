/*
 * Climbs from the given node through its parents and updates only the nearest level map or level
 * scene; a null node or no match does nothing.
 */
#include "services/coin_labels.h"

#include "board/game_scene.h"
#include "screens/level_layer.h"

namespace services {

void refreshCoinLabels(engine::Node* node) {
    for (; node; node = node->getParent()) {
        if (auto* map = dynamic_cast<screens::LevelLayer*>(node)) {
            map->updateCoins();
            return;
        }
        if (auto* scene = dynamic_cast<candymode::GameScene*>(node)) {
            scene->updateCoins();
            return;
        }
    }
}

}  // namespace services
