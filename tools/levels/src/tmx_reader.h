#pragma once
// The level checks read maps with the board's TMX reader (board/tmx_reader.h), the one the game's
// map check shares; these are its names here.

#include "board/tmx_reader.h"
#include "report.h"

namespace levels {

using TileProps = board::TileProperties;
using Tileset = board::Tileset;
using Layer = board::TileLayer;
using TmxMap = board::TmxMap;
using FileReader = board::MapFileReader;
using board::readTmx;

}  // namespace levels
