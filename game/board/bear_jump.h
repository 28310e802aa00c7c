#pragma once
// Where an awake bear jumps at the end of a move: onto one of the plain pieces, which it takes.

#include <optional>
#include <vector>

#include "board/cells.h"
#include "board/occupants.h"

namespace board {

// The pieces a bear may land on: placed plain colours without power, column by column.
std::vector<CellPos> bearLandingCells(const Occupants& pieces);
// One of them, drawn from the game's random source (one draw); none, and nothing drawn, when
// there is none.
std::optional<CellPos> drawBearLanding(const Occupants& pieces);

}  // namespace board
