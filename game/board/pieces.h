#pragma once
// The pieces in the board's cells: which piece each cell lists, and whether it stands there. The
// cell a piece belongs to is its own; a cell may still list a piece that has moved on or gone
// (the rules ask whether it stands there). A piece is shared with whatever shows it. The board
// keeps, as every write goes through it or the piece's setters, which cells a piece stands in.

#include <array>
#include <cstdint>
#include <memory>

#include "board/board_piece.h"
#include "board/cells.h"
#include "board/occupants.h"

namespace board {

class Pieces {
public:
    using Handle = std::shared_ptr<BoardPiece>;

    Pieces() = default;
    // The pieces know the board that lists them.
    Pieces(const Pieces&) = delete;
    Pieces& operator=(const Pieces&) = delete;
    ~Pieces() { clear(); }

    // The piece listed in the cell, or nullptr (also off the grid).
    BoardPiece* at(int x, int y) const { return isOnGrid(x, y) ? grid_[x][y].get() : nullptr; }
    const Handle& handleAt(int x, int y) const { return grid_[x][y]; }
    // Lists the piece in the cell in place of what was there (nullptr empties it). The piece's
    // own cell is left as it is.
    void list(int x, int y, Handle piece);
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
        return p && !p->leaving_ && p->shown_ && p->cell_.x == x && p->cell_.y == y;
    }
    // The piece is on the board: it stands in the cell it belongs to.
    bool stands(const BoardPiece* piece) const {
        return piece && !piece->leaving_ && piece->shown_ &&
               isOnGrid(piece->cell_.x, piece->cell_.y) &&
               grid_[piece->cell_.x][piece->cell_.y].get() == piece;
    }
    // The board cells are those of `cells` from now on (their ice never takes a cell off the
    // board while a level is played).
    void setBoardCells(const Cells& cells);
    // Cells as bits, a word to a column: bit y of word x is (x, y).
    using CellSet = std::array<std::uint16_t, kBoardSize>;
    static constexpr bool has(const CellSet& set, int x, int y) { return (set[x] >> y) & 1u; }

    // A board cell where no piece stands; the board cells are the last ones set, which must be
    // those of `cells`. Gravity asks at every landing, so it is answered from the kept record.
    bool hasEmptyBoardCell(const Cells& cells) const;
    // The same for column x alone.
    bool hasEmptyBoardCellInColumn(const Cells& cells, int x) const;
    // Every board cell where no piece stands, as it is now.
    CellSet emptyBoardCells(const Cells& cells) const;
    // The picture the rules read.
    Occupants occupants() const;
    // No piece listed anywhere.
    void clear();

private:
    friend struct BoardPiece;

    // Every write of a listing goes here, so each piece knows the board that lists it.
    void put(int x, int y, Handle piece);
    // Records whether a piece stands in (x, y) now.
    void refresh(int x, int y) {
        const auto bit = static_cast<std::uint16_t>(1u << y);
        standing_[x] = standsAt(x, y) ? standing_[x] | bit : standing_[x] & ~bit;
    }
    // The piece's cell, leaving or shown state changed; it was in `before`.
    void pieceChanged(const BoardPiece& piece, CellPos before);
    // Debug builds: the record is what a look at every cell of `cells` gives.
    void checkRecord(const Cells& cells) const;

    Grid<Handle> grid_{};
    CellSet standing_{};
    CellSet boardCells_{};
};

}  // namespace board
