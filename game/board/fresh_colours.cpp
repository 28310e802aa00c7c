/*
 * Tells which colours a cell can take with regard to lines of three, as a list of colours or as a
 * test of a single one. Both look at most two cells away along the row and column and ignore what
 * the cell itself holds.
 */
#include "board/fresh_colours.h"

namespace board {

std::vector<int> coloursMakingNoLine(const Occupants& pieces, int x, int y, int colourCount) {
    bool excluded[7] = {};
    // (nearX, nearY) is the nearer cell, (farX, farY) the farther one.
    auto excludePair = [&](int nearX, int nearY, int farX, int farY) {
        if (!isOnGrid(nearX, nearY) || !isOnGrid(farX, farY)) return;
        const Occupant& near = pieces[nearX][nearY];
        const Occupant& far = pieces[farX][farY];
        if (!near.present || !far.present || !far.piece.isBasicType() ||
            near.piece.type != far.piece.type)
            return;
        excluded[far.piece.type] = true;
    };
    excludePair(x - 1, y, x - 2, y);
    excludePair(x + 1, y, x + 2, y);
    excludePair(x, y - 1, x, y - 2);
    excludePair(x, y + 1, x, y + 2);
    // May stay empty: four pairs of different colours around the cell can exclude all of a level's
    // four colours.
    std::vector<int> allowed;
    for (int k = 1; k <= colourCount && k <= 6; ++k)
        if (!excluded[k]) allowed.push_back(k);
    return allowed;
}

bool completesLine(const Occupants& pieces, int x, int y, int colour) {
    auto same = [&](int i, int j) {
        if (!isOnGrid(i, j)) return false;
        const Occupant& o = pieces[i][j];
        return o.placed && o.piece.isBasicType() && o.piece.type == colour;
    };
    // k is the offset of the line's left or lower end: -2 checks offsets -2 and -1, -1 checks -1
    // and 1, 0 checks 1 and 2.
    for (int k = -2; k <= 0; ++k) {
        bool across = true, up = true;
        for (int i = k; i < k + 3; ++i) {
            if (i == 0) continue;
            across = across && same(x + i, y);
            up = up && same(x, y + i);
        }
        if (across || up) return true;
    }
    return false;
}

}  // namespace board
