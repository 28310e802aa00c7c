#pragma once
// A piece as the board holds it: its codes, the cell it belongs to and where it is in its life on
// the board (coming in, standing, going). Plain data; the level scene draws it.

#include "board/cells.h"
#include "board/piece.h"

namespace board {

// The animated way a piece is on its way into its cell, which the gravity pass must know.
enum class Motion { None, Falling, Sliding, Teleporting };

struct BoardPiece : Piece {
    CellPos cell{0, 0};  // the cell it stands in or is on its way to
    // An element's own count: a sleeping bear's moves until it wakes; 1 marks the second stage of
    // an area bomb.
    int stateCounter = 0;
    bool moving = false;           // on its way into its cell (falling, sliding, swapped)
    Motion motion = Motion::None;  // how, when gravity moves it
    bool leaving = false;          // taken off the board, its removal still shown
    bool shown = false;  // drawn on the board (false before it is put there and once it is gone)
};

}  // namespace board
