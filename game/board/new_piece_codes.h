#pragma once
// The codes of the pieces gravity brings in, drawn from the game's random stream: a random colour,
// fruit while the board holds fewer than the level keeps in play, now and then the +5 seconds
// piece on a timed level, and a countdown bomb in place of each one destroyed.

#include "board/piece.h"

namespace board {

// What the level says about the pieces that come in.
struct RefillLevel {
    int colourCount = 1;
    bool fruit = false;  // a fruit level
    bool timed = false;
    int fruitLeft[2] = {0, 0};  // of each kind, still to bring down
    int fruitInPlay = 0;        // the fruit the board keeps while any is left
};

// The counts a new piece changes.
struct RefillCounts {
    int fruitOnBoard = 0;
    int bombsToReplace = 0;
};

// A piece coming in at a column's top.
Piece refillCodes(const RefillLevel& level, RefillCounts& counts);
// A plain piece for a hole nothing else reaches: fruit, timers and bombs come in from the
// columns' tops only.
Piece holeCodes(int colourCount);

}  // namespace board
