#pragma once
// Gravity as steps of the board: pieces fall down their column segments, pass portals, slide
// diagonally into holes nothing can fill from above, and new pieces come in at the segments'
// tops and in the holes nothing else reaches. Each step decides and applies what moves where on
// the board and lists it, in order, for the scene to show.

#include <optional>
#include <vector>

#include "board/cells.h"
#include "board/pieces.h"

namespace board {

struct PieceMove {
    enum class Kind {
        Fall,      // falls from where it is shown into `to`
        Teleport,  // came out at the portal exit `to` at once
        Slide,     // slides diagonally from `from` into `to`
        Enter,     // a new piece comes in at row `enterRow`, above its segment, and falls into `to`
        Appear,    // a new piece grows in `to`, a hole nothing else reaches
    };
    Kind kind;
    Pieces::Handle piece;
    CellPos from, to;
    // Fall: it was falling already, and goes on to its new cell.
    bool wasFalling = false;
    // Fall: it was sliding or passing a portal; it is shown in the cell it left before it falls.
    bool wasPassing = false;
    int enterRow = 0;
};
using PieceMoves = std::vector<PieceMove>;

// Where new pieces come from: the scene gives each its codes and its view. nullptr when no piece
// could be made.
class NewPieces {
public:
    // A piece coming in at the top of a column segment, for (x, y).
    virtual Pieces::Handle atSegmentTop(int x, int y) = 0;
    // A plain piece for a hole nothing else reaches.
    virtual Pieces::Handle inHole(int x, int y) = 0;

protected:
    ~NewPieces() = default;
};

// Which pieces may slide now: the scene knows which still run an animation of their own.
class SlideFilter {
public:
    virtual bool maySlide(const BoardPiece& piece) const = 0;

protected:
    ~SlideFilter() = default;
};

// Something above (x, y) in its column will fill it: a fed top is reached going up before a
// segment's bottom or a piece that cannot move.
bool isFedFromAbove(const Pieces& pieces, const Cells& cells, int x, int y);
// The entrance paired with exit (x, top) can pass pieces now or later: it is a board cell, empty
// or holding a piece that can move. False for a locked piece or a blocker on it, or no entrance.
bool portalCanPass(const Pieces& pieces, const Cells& cells, int x, int top);

// One pass over the column segments of every column, bottom up: each empty board cell takes the
// nearest piece above it in its segment that can move; with none, a portal exit takes the piece
// at its entrance and a column start (or a portal exit that nothing will ever pass) gets a new
// piece. A piece that was falling already goes on to its new cell and ends the pass over its
// segment. True when anything moved or came in.
bool fillColumns(Pieces& pieces, const Cells& cells, NewPieces& fresh, PieceMoves& moves);

// The first hole (column-major) that no fall fills and no column start feeds gets the piece up
// and to its right, else up and to its left, when that piece may move and the filter allows it.
std::optional<PieceMove> slideIntoHole(Pieces& pieces, const Cells& cells,
                                       const SlideFilter& filter);

// A piece that has just landed in (x, y) slides on down-left, else down-right, into a hole that
// nothing fills from above; the move, applied, or none.
std::optional<PieceMove> slideOnLanding(Pieces& pieces, const Cells& cells, int x, int y);

// A new piece in every board cell still empty (once nothing can move any more). True when any
// came.
bool fillStrandedHoles(Pieces& pieces, const Cells& cells, NewPieces& fresh, PieceMoves& moves);

}  // namespace board
