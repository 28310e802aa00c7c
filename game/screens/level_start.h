#pragma once
// What a tap on an open level of the map leads to: the level start popup (LevelDetailLayer) on
// the map, whose Play button opens the level.

namespace engine {
class Node;
}

namespace screens {

// Called by the level map after it made `level` the current level.
void openLevelStart(engine::Node& map, int level);

}  // namespace screens
