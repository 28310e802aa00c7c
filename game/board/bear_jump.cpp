/*
 * Picks a random landing cell among placed basic pieces without a power. Cells are listed x first,
 * then y; that order decides which cell a given draw selects.
 */
#include "board/bear_jump.h"

#include <algorithm>
#include <cstddef>

#include "engine/base/random.h"

namespace board {

std::vector<CellPos> bearLandingCells(const Occupants& pieces) {
    std::vector<CellPos> out;
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) {
            const Occupant& o = pieces[x][y];
            if (o.placed && o.piece.isBasicType() && o.piece.power == POWER_NONE)
                out.push_back({x, y});
        }
    return out;
}

std::optional<CellPos> drawBearLanding(const Occupants& pieces) {
    const std::vector<CellPos> cells = bearLandingCells(pieces);
    // Returns before drawing, so no random number is used up and count - 1 can't wrap.
    if (cells.empty()) return std::nullopt;
    const size_t count = cells.size();
    // With 10 cells, a draw of 1073741824 scales to 0.5 and gives index 5.
    const size_t r =
        std::min(static_cast<size_t>(engine::lrand48() / 2147483648.0 * static_cast<double>(count)),
                 count - 1);
    return cells[r];
}

}  // namespace board
