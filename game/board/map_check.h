#pragma once
// Faults of a level map that the board cannot be built from as meant: a grid that is not the
// 9 x 9 board of 70-pixel tiles, a layer given twice, tiles on holes, cells no column segment
// reaches, portal pairs with one end. Each is one error naming the file, the layer and the cell.
// The game refuses a level with any of them; the level tool adds the checks of level design.
#include "board/map_report.h"
#include "board/tmx_map.h"

namespace board {

// Reports every fault found. False when the cells cannot be read at all (the map or a layer of
// the board is not 9 x 9, tiles are not 70 pixels, a layer is given twice, or the 'title' or
// 'start' layer is missing); the faults of single cells leave it true.
bool checkLevelMap(const TmxMap& map, MapReport& report);

}  // namespace board
