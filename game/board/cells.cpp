/*
 * Looks up portals, takes ice off cells and splits columns into the segments that gravity fills.
 */
#include "board/cells.h"

namespace board {

const PortalPair* Cells::portalOfExit(int x, int y) const {
    for (const PortalPair& pair : portals)
        if (pair.complete() && pair.exit == CellPos{x, y}) return &pair;
    return nullptr;
}

int Cells::breakIce(int x, int y) {
    if (ice[x][y] == 3) {
        // Ice stops at 1, a plain cell, and never reaches 0, which would take the cell off the
        // board.
        ice[x][y] = 2;
        return 2000;
    }
    if (ice[x][y] == 2) {
        ice[x][y] = 1;
        return 1000;
    }
    return 0;
}

ColumnSegments Cells::segmentsOfColumn(int x) const {
    ColumnSegments out;
    int top = -1, bottom = -1;
    for (int j = 0; j < kBoardSize; ++j) {
        const int m = markers[x][j];
        if (isSegmentTop(m)) top = j;
        if (isSegmentBottom(m)) bottom = j;
        if (top >= 0 && bottom >= 0) {
            out.add({top, bottom});
            top = bottom = -1;
        }
    }
    // Without a marker pair the segment spans any holes: board cells at rows 0, 1 and 4 give top
    // 4, bottom 0.
    if (!out.empty()) return out;
    for (int j = 0; j < kBoardSize; ++j)
        if (isBoardCell(x, j)) {
            if (bottom < 0) bottom = j;
            top = j;
        }
    if (top >= 0 && bottom >= 0) out.add({top, bottom});
    return out;
}

void Cells::clear() {
    *this = Cells{};
}

}  // namespace board
