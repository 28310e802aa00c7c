#pragma once
// The pieces in the board's cells as the rules read them: a picture the level scene takes of
// its pieces before a rule computation (the pieces themselves are drawn by the scene).

#include "board/cells.h"
#include "board/piece.h"

namespace board {

struct Occupant {
    Piece piece;
    bool present = false;  // a piece is listed in the cell
    bool placed = false;   // ... and stands there, not on its way out
    bool moving = false;   // ... and is still on its way into the cell (falling, sliding, swapped)
};

using Occupants = Grid<Occupant>;

}  // namespace board
