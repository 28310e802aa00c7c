/*
 * Measures the runs of one colour through a cell, then turns their two lengths into a special
 * piece and a score.
 */
#include "board/lines.h"

namespace board {

int Lines::special() const {
    const int h = across(), v = upright();
    // Tested before the crossing, so a row of five with a column of three gives POWER_CS.
    if (h == 5 || v == 5) return POWER_CS;
    if (h >= 3 && v >= 3) return POWER_BZ;
    if (h == 4) return POWER_S;
    if (v == 4) return POWER_H;
    return POWER_NONE;
}

int Lines::points(int combo) const {
    const int h = across(), v = upright();
    if (h == 5 || v == 5) return 400;
    if (h >= 3 && v >= 3) return 200;
    if (h == 4 || v == 4) return 120 * combo;
    if (h == 3 || v == 3) return 60 * combo;
    return 0;
}

Lines linesThrough(const Occupants& board, int x, int y) {
    // Both lengths are 1 here, so any() is false and points() returns 0.
    if (!isOnGrid(x, y) || !board[x][y].present || !board[x][y].piece.isBasicType())
        return Lines{x, y, x, x, y, y};
    const int k = board[x][y].piece.type;
    return runsThrough(x, y, [&](int i, int j) {
        if (!isOnGrid(i, j)) return false;
        const Occupant& o = board[i][j];
        return o.present && !o.moving && o.piece.type == k;
    });
}

}  // namespace board
