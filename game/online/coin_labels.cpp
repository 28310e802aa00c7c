/*
 * Climbs from a node through its parents, refreshes the first coins view met and stops; null does
 * nothing.
 */
#include "online/coin_labels.h"

#include "engine/scene/node.h"
#include "ui/coins_view.h"

namespace online {

void refreshCoinLabels(engine::Node* node) {
    for (; node; node = node->getParent()) {
        if (auto* view = dynamic_cast<ui::CoinsView*>(node)) {
            view->updateCoins();
            view->updateLives();
            return;
        }
    }
}

}  // namespace online
