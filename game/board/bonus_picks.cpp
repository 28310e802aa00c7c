/*
 * Scans the grid for candidate cells and draws from them without repeats. The scans run column by
 * column in a fixed order, so the same random numbers on the same board pick the same cells.
 */
#include "board/bonus_picks.h"

#include <cstddef>

#include "engine/base/random.h"

namespace board {

std::vector<CellPos> occupiedCells(const Occupants& pieces) {
    std::vector<CellPos> out;
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y)
            if (pieces[x][y].present) out.push_back({x, y});
    return out;
}

std::vector<CellPos> colourCells(const Occupants& pieces) {
    std::vector<CellPos> out;
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y)
            if (pieces[x][y].present && pieces[x][y].piece.isBasicType()) out.push_back({x, y});
    return out;
}

std::vector<CellPos> drawDistinctCells(std::vector<CellPos> from, int count) {
    std::vector<CellPos> out;
    for (int i = 0; i < count && !from.empty(); ++i) {
        const size_t pick = engine::arc4random() % from.size();
        out.push_back(from[pick]);
        // Erasing the drawn entry leaves the rest in order and rules out a second draw of it; two
        // candidates with a count of 3 end the loop after two draws.
        from.erase(from.begin() + static_cast<long>(pick));
    }
    return out;
}

int bonusStripePower(int movesLeft) {
    return movesLeft % 2 != 0 ? POWER_S : POWER_H;
}

}  // namespace board
