#pragma once
// The level's map checked by the board's rules (board/map_check.h) before the board is built
// from it: each fault is one error line naming the file, the layer and the cell, worded as the
// level tool words it; the level is refused when there is any.
#include <string>

#include "engine/tiles/tmx_tiled_map.h"

namespace play {

// Logs every fault found; true when there is none.
bool checkLevelMap(const engine::TMXTiledMap& map, const std::string& file);

}  // namespace play
