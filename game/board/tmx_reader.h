#pragma once
// A reader of the TMX maps and TSX tile sets the level designer saves from Tiled, as far as the
// board needs them: map size and tile size, tile sets with per-tile properties, and tile layers
// of 9 x 9 (CSV, base64 plain or zlib or gzip, or XML tiles, as Tiled saves them). Whatever else
// a map holds that the board could not read as meant is reported.
#include <functional>
#include <optional>
#include <string>

#include "board/map_report.h"
#include "board/tmx_map.h"

namespace board {

// Reads a file named relative to the map's folder; nullopt when it cannot be read.
using MapFileReader = std::function<std::optional<std::string>(const std::string& relativePath)>;

// Parses map text. External tile sets are read through `readFile`. Faults are reported with the
// file name and line; nullopt when the map cannot be used at all.
std::optional<TmxMap> readTmx(const std::string& text, const std::string& file,
                              const MapFileReader& readFile, MapReport& report);

}  // namespace board
