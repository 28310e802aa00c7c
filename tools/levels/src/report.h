#pragma once
// The level checks report into the board's map report (board/map_report.h), which the game's
// own map check uses too.

#include "board/map_report.h"

namespace levels {

using Report = board::MapReport;

}  // namespace levels
