#pragma once
// The node that draws a level map's tile layers, built from the board's reading of the map (no
// second parse): the scene shows it under the pieces and edits its ice, block and piece tiles
// as the board changes.
#include <string>

#include "board/tmx_map.h"
#include "engine/tiles/tmx_tiled_map.h"

namespace play {

// `mapPath` is the map file's resolved path: the tile sets' files and pictures are found beside
// the files that name them. Empty (logged) when the map cannot be built.
engine::RefPtr<engine::TMXTiledMap> drawnLevelMap(const board::TmxMap& map,
                                                  const std::string& mapPath);

}  // namespace play
