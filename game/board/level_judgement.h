#pragma once
// What a level's goals ask for: the stars a score earns, whether a finished level is won, and
// which cleared pieces a collection target counts.

#include "board/piece.h"
#include "data/level_item.h"

namespace board {

// How far a level in progress has got towards its goals.
struct GoalProgress {
    int score = 0;
    int iceLeft = 0;                // layers of ice still on the board
    int fruitLeft[2] = {0, 0};      // fruit still to bring down, of type 11 and of type 12
    int targetLeft[3] = {0, 0, 0};  // pieces still to collect for each target
};

// 3 at or above threestar, 2 at or above twostar, 1 at or above onestar, else 0.
int starsForScore(const data::LevelItem& level, int score);

// The level's goal is reached: the one-star score, and for its kind no ice, no fruit or no
// target left.
bool goalsMet(const data::LevelItem& level, const GoalProgress& progress);

// A piece taken off the board counts for the collection target `code`: 1..6 its colour, 7 a
// striped piece, 8 a colour bomb, 9 an area bomb at its first stage (`stage` 0).
bool countsForTarget(int code, const Piece& piece, int stage);

}  // namespace board
