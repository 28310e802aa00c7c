#pragma once
// The level's map read by the board's TMX reader (the one brisk-levels uses) and checked by the
// board's rules (board/map_check.h) before the board is built from it: each fault is one error
// line naming the file, the layer and the cell, worded as the level tool words it; the level is
// refused when there is any.
#include <optional>
#include <string>

#include "board/tmx_map.h"
#include "board/tmx_reader.h"

namespace play {

// The map file's absolute path found through the game's search paths; "" when there is none.
std::string levelMapPath(const std::string& file);

// Map text read and checked; `readFile` gives the files it names (its tile sets), `file` names it
// in errors. Logs every fault; nullopt when there is any.
std::optional<board::TmxMap> readLevelMap(const std::string& text, const std::string& file,
                                          const board::MapFileReader& readFile);

// The same for a map file found through the game's search paths, its tile sets beside it.
std::optional<board::TmxMap> readLevelMapFile(const std::string& file);

}  // namespace play
