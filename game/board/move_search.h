#pragma once
// The moves a board offers and how good each is: the search behind the hint, the no-move
// shuffle and the end of a level that has no move left.

#include <optional>
#include <vector>

#include "board/cells.h"
#include "board/occupants.h"

namespace board {

// A swap that makes a line of three: `mover` goes to the `gap` cell, next to `first` and
// `partner`, two pieces of its colour.
struct Move {
    CellPos first, partner, mover, gap;
    bool operator==(const Move&) const = default;
};

// Every move of the board, cell by cell in column-major order of `first`, and for each cell in
// a fixed order of the patterns. Only placed pieces take part; a locked or fixed piece cannot be
// swapped; the pieces of a line are plain colours or specials of a colour.
std::vector<Move> findMoves(const Cells& cells, const Occupants& pieces);

// What a player would make of swapping the piece at `mover` into `gap`: the special it makes,
// the pieces, ice and specials its lines take, a little more for lines low on the board. 0 when
// either cell is off the grid.
double rateMove(const Cells& cells, const Occupants& pieces, CellPos mover, CellPos gap);

// The best of `moves` by rateMove; among equals the first. None when there is no move.
std::optional<Move> bestMove(const Cells& cells, const Occupants& pieces,
                             const std::vector<Move>& moves);

// Every move and the best of them, the board read once for both.
struct MoveSearch {
    std::vector<Move> moves;
    std::optional<Move> best;
};
MoveSearch searchMoves(const Cells& cells, const Occupants& pieces);

}  // namespace board
