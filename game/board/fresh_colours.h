#pragma once
// The colours a new piece may take in a cell without completing a line: at the start of a level
// and when a board without moves is shuffled; while a tutorial runs, also for refills.

#include <vector>

#include "board/occupants.h"

namespace board {

// 1..colourCount (at most 6) less every colour that two pieces on one side of (x, y), in its
// row or its column, already line up.
std::vector<int> coloursMakingNoLine(const Occupants& pieces, int x, int y, int colourCount);

// A piece of `colour` in (x, y) would complete a line with the pieces placed around it: two on
// one side, or one on each side, in its row or its column.
bool completesLine(const Occupants& pieces, int x, int y, int colour);

}  // namespace board
