#pragma once
// Faults of a level map that the board cannot be built from: a grid that is not the 9 x 9 board
// of 70-pixel tiles, a layer given twice, tiles on holes, cells no column segment reaches, portal
// pairs with one end. Each is one error line naming the file, the layer and the cell, as the
// level tool words it; the level is refused when there is any.
#include <string>

#include "engine/tiles/tmx_tiled_map.h"

namespace play {

// Logs every fault found; true when there is none.
bool checkLevelMap(const engine::TMXTiledMap& map, const std::string& file);

}  // namespace play
