#pragma once
// After a dialog changed the player's coins or lives: the screen below it that shows them (the
// level map or the level scene) shows the new balance at once.

namespace engine {
class Node;
}

namespace online {

// Refreshes the coins label (and the map's lives and refill clock) of the first level map or
// level scene at or above `node`.
void refreshCoinLabels(engine::Node* node);

}  // namespace online
