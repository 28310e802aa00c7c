#pragma once
// What clearing a cell does to the piece in it and to the pieces around it: the points it
// brings, what is left of the piece, and what the hit does to a neighbour.

#include <optional>

#include "board/piece.h"

namespace board {

// Points for clearing the piece, before its cell's ice: 60, and 1000 more for a blocker of up to
// three layers, for chocolate and for a locked or covered piece, 3000 more for a countdown bomb.
int pointsForClearing(const Piece& piece);

// A locked or covered piece (lock, cover or both).
constexpr bool isWrapped(int power) {
    return power == POWER_LOCK || power == POWER_COVER || power == POWER_LOCK_COVER;
}

// What stays in the cell after the piece is cleared: a blocker of two or three layers loses
// one, a lock or a cover comes off, a lock under a cover keeps its lock; nothing for any other
// piece, which leaves the board.
std::optional<Piece> leftAfterClearing(const Piece& piece);

// What clearing a plain colour does to a neighbour next to it (up, right, down, left).
enum class NeighbourHit {
    None,
    Cleared,      // a blocker of one layer, chocolate, a movable blocker, a covered piece
    LosesLayer,   // a blocker of two to five layers
    Opens,        // a box turns into one of the elements it may hold
    FallsAsleep,  // an awake bear sleeps for three moves
};
NeighbourHit neighbourHit(const Piece& neighbour);

// The elements a box may hold and a machine makes; which one is drawn from the game's random
// source.
constexpr int kBoxContents[5] = {TYPE_BLOCKER, TYPE_BLOCKER + 1, TYPE_BLOCKER + 2, TYPE_CHOCOLATE,
                                 TYPE_MOVABLE_BLOCKER};

}  // namespace board
