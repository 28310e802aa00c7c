#pragma once
// A piece as the board holds it: its codes, the cell it belongs to and where it is in its life on
// the board (coming in, standing, going). The level scene draws it. Whether it stands in its
// cell (its cell, leaving and shown) is written only through the setters, which tell the board
// that lists it, so the board can keep count of its empty cells.

#include "board/cells.h"
#include "board/piece.h"

namespace board {

class Pieces;

// The animated way a piece is on its way into its cell, which the gravity pass must know.
enum class Motion { None, Falling, Sliding, Teleporting };

struct BoardPiece : Piece {
    BoardPiece() = default;
    // A copy is a piece of its own: no board lists it.
    BoardPiece(const BoardPiece& other) : Piece(other) { copyState(other); }
    BoardPiece& operator=(const BoardPiece& other);
    ~BoardPiece() = default;

    // The cell it stands in or is on its way to.
    const CellPos& cell() const { return cell_; }
    void setCell(CellPos cell);
    // Taken off the board, its removal still shown.
    bool leaving() const { return leaving_; }
    void setLeaving(bool leaving);
    // Drawn on the board (false before it is put there and once it is gone).
    bool shown() const { return shown_; }
    void setShown(bool shown);

    // An element's own count: a sleeping bear's moves until it wakes; 1 marks the second stage of
    // an area bomb.
    int stateCounter = 0;
    bool moving = false;           // on its way into its cell (falling, sliding, swapped)
    Motion motion = Motion::None;  // how, when gravity moves it

private:
    friend class Pieces;
    void copyState(const BoardPiece& other);

    CellPos cell_{0, 0};
    bool leaving_ = false;
    bool shown_ = false;
    // The board that lists it (in how many of its cells), told of every change of the above.
    Pieces* board_ = nullptr;
    int listings_ = 0;
};

}  // namespace board
