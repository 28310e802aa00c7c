#pragma once
// The pieces in the board's cells: which piece each cell lists, and whether it stands there. The
// cell a piece belongs to is its own; a cell may still list a piece that has moved on or gone
// (the rules ask whether it stands there). A piece is shared with whatever shows it.

#include <memory>

#include "board/board_piece.h"
#include "board/cells.h"
#include "board/occupants.h"

namespace board {

class Pieces {
public:
    using Handle = std::shared_ptr<BoardPiece>;

    // The piece listed in the cell, or nullptr (also off the grid).
    BoardPiece* at(int x, int y) const { return isOnGrid(x, y) ? grid_[x][y].get() : nullptr; }
    const Handle& handleAt(int x, int y) const { return grid_[x][y]; }
    // Lists the piece in the cell in place of what was there (nullptr empties it). The piece's
    // own cell is left as it is.
    void list(int x, int y, Handle piece) { grid_[x][y] = std::move(piece); }
    // The piece belongs to (x, y) from now on and is on its way there: listed there, and no longer
    // in the cell it came from.
    void moveTo(const Handle& piece, int x, int y);
    // Two pieces trade cells, both on their way.
    void swap(const Handle& a, const Handle& b);

    // A piece stands in the cell: listed there, belonging there, shown, and not on its way out.
    // Inline: the rules ask it for every cell several times a move.
    bool standsAt(int x, int y) const {
        if (!isOnGrid(x, y)) return false;
        const BoardPiece* p = grid_[x][y].get();
        return p && !p->leaving && p->shown && p->cell.x == x && p->cell.y == y;
    }
    // The piece is on the board: it stands in the cell it belongs to.
    bool stands(const BoardPiece* piece) const {
        return piece && !piece->leaving && piece->shown && isOnGrid(piece->cell.x, piece->cell.y) &&
               grid_[piece->cell.x][piece->cell.y].get() == piece;
    }
    // A board cell where no piece stands.
    bool hasEmptyBoardCell(const Cells& cells) const;
    // The picture the rules read.
    Occupants occupants() const;
    // No piece listed anywhere.
    void clear();

private:
    Grid<Handle> grid_{};
};

}  // namespace board
