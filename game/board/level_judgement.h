#pragma once
// What a level's goals ask for: the stars a score earns, whether a finished level is won, and
// which cleared pieces a collection target counts.

#include "board/goals.h"
#include "board/piece.h"
#include "data/level_item.h"

namespace board {

// 3 at or above threestar, 2 at or above twostar, 1 at or above onestar, else 0.
int starsForScore(const data::LevelItem& level, int score);

// The level's goal is reached: the one-star score, and for its kind no ice, no fruit or no
// target left.
bool goalsMet(const data::LevelItem& level, const Goals& goals);

// A piece taken off the board counts for the collection target `code`: 1..6 its colour, 7 a
// striped piece, 8 a colour bomb, 9 an area bomb at its first stage (`stage` 0).
bool countsForTarget(int code, const Piece& piece, int stage);

}  // namespace board
