/*
 * Finds the piece an element takes by scanning the grid for a source and passing each cell around
 * it to isPlainTarget. The first match ends the search, so the choice follows from the scan order
 * and not from chance.
 */
#include "board/element_targets.h"

namespace board {

bool isPlainTarget(const Cells& cells, const Occupants& pieces, int x, int y) {
    // The grid test comes first because a source on the edge asks for cells such as x = -1.
    if (!isOnGrid(x, y) || !pieces[x][y].placed) return false;
    const Piece& p = pieces[x][y].piece;
    if (!p.isBasicType() || p.power != POWER_NONE) return false;
    const int m = cells.markers[x][y];
    return m != MARKER_PORTAL_IN && m != MARKER_PORTAL_OUT;
}

std::optional<CellPos> plainTargetNextTo(const Cells& cells, const Occupants& pieces,
                                         int sourceType, int otherSourceType) {
    static constexpr int kAround[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) {
            const Occupant& o = pieces[x][y];
            if (!o.placed || (o.piece.type != sourceType && o.piece.type != otherSourceType))
                continue;
            for (const auto& d : kAround)
                if (isPlainTarget(cells, pieces, x + d[0], y + d[1]))
                    return CellPos{x + d[0], y + d[1]};
        }
    return std::nullopt;
}

}  // namespace board
