#pragma once
// What a tap on an open level of the map leads to. For now the level scene of that level at
// once; the level start dialog (LevelDetailLayer) takes its place here.

namespace engine {
class Node;
}

namespace screens {

// Called by the level map after it made `level` the current level.
void openLevelStart(engine::Node& map, int level);

}  // namespace screens
