#pragma once
// The pieces the end-of-level bonus picks: every move left drops an award piece onto a piece
// drawn at random, or (on a level whose goal was met with moves to spare) up to three plain
// colours drawn at random become striped and fire.

#include <vector>

#include "board/cells.h"
#include "board/occupants.h"

namespace board {

// Cells with a piece, column by column.
std::vector<CellPos> occupiedCells(const Occupants& pieces);
// Cells with a plain colour (of any power), column by column.
std::vector<CellPos> colourCells(const Occupants& pieces);
// Up to `count` different cells of `from`, each drawn from the game's random source among those
// not drawn yet (one draw each), in the order drawn.
std::vector<CellPos> drawDistinctCells(std::vector<CellPos> from, int count);
// The stripe a bonus piece turns into, by the moves left once its step has used them: a column
// stripe when they are odd, a row stripe when even.
int bonusStripePower(int movesLeft);

}  // namespace board
