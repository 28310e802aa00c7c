#pragma once
// The lines a piece makes where it stands (after a swap or a landing): how far its colour runs
// along its row and its column, and what that makes.

#include "board/occupants.h"

namespace board {

struct Lines {
    int x = 0, y = 0;  // the piece the lines go through
    int left = 0, right = 0, bottom = 0, top = 0;

    int across() const { return right - left + 1; }
    int upright() const { return top - bottom + 1; }
    bool hasRow() const { return across() >= 3; }
    bool hasColumn() const { return upright() >= 3; }
    bool any() const { return hasRow() || hasColumn(); }
    // The special piece left in the piece's cell: a colour bomb for five in a line, an area bomb
    // where a row and a column cross, a striped piece for four (its stripes across the line);
    // POWER_NONE for three, and for a longer line than five.
    int special() const;
    // The line's own points, before the pieces it takes: the special's, or three's times the
    // depth of the cascade (`combo`).
    int points(int combo) const;
};

// The run of the piece's colour through (x, y); `joins(i, j)` says whether the cell (i, j)
// continues it.
template <class Joins>
Lines runsThrough(int x, int y, Joins joins) {
    Lines l{x, y, x, x, y, y};
    while (joins(l.left - 1, y)) --l.left;
    while (joins(l.right + 1, y)) ++l.right;
    while (joins(x, l.top + 1)) ++l.top;
    while (joins(x, l.bottom - 1)) --l.bottom;
    return l;
}

// The lines of the colour piece at (x, y): the cells of its colour that have come to rest
// continue it. Nothing (no line) when the cell holds no colour.
Lines linesThrough(const Occupants& board, int x, int y);

}  // namespace board
