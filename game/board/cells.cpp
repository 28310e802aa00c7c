#include "board/cells.h"

namespace board {

const PortalPair* Cells::portalOfExit(int x, int y) const {
    for (const PortalPair& pair : portals)
        if (pair.complete() && pair.exit == CellPos{x, y}) return &pair;
    return nullptr;
}

int Cells::breakIce(int x, int y) {
    if (ice[x][y] == 3) {
        ice[x][y] = 2;
        return 2000;
    }
    if (ice[x][y] == 2) {
        ice[x][y] = 1;
        return 1000;
    }
    return 0;
}

void Cells::clear() {
    *this = Cells{};
}

}  // namespace board
