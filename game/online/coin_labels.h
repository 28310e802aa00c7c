#pragma once
// After a dialog changed the player's coins: the screen below it that shows coins (the level map
// or the level scene) shows the new balance at once.

namespace engine {
class Node;
}

namespace online {

// Refreshes the coins label of the first level map or level scene at or above `node`.
void refreshCoinLabels(engine::Node* node);

}  // namespace online
