#include "board/move_search.h"

#include <algorithm>
#include <array>
#include <utility>

namespace board {

namespace {

// The placed piece of a board cell, or nullptr.
const Piece* placedAt(const Cells& cells, const Occupants& pieces, int x, int y) {
    if (!cells.isBoardCell(x, y) || !pieces[x][y].placed) return nullptr;
    return &pieces[x][y].piece;
}

}  // namespace

std::vector<Move> findMoves(const Cells& cells, const Occupants& pieces) {
    std::vector<Move> found;
    found.reserve(32);  // a board offers a dozen or two
    auto at = [&](int x, int y) { return placedAt(cells, pieces, x, y); };
    // A piece at (x, y) that could be swapped away.
    auto isMoverAt = [&](int x, int y) {
        const Piece* p = at(x, y);
        return p && p->canMove();
    };
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            const Piece* a = at(x, y);
            if (!a || !a->isBasicType() || !a->canMove()) continue;
            const int k = a->type;
            // The piece of colour k at (nx, ny) swapped into the gap (gx, gy) completes the line.
            auto hint = [&](CellPos second, int gx, int gy, int nx, int ny) {
                const Piece* third = at(nx, ny);
                if (!third || !third->canMove() || third->type != k) return;
                found.push_back({{x, y}, second, {nx, ny}, {gx, gy}});
            };
            auto ofColour = [&](int i, int j) {
                const Piece* p = at(i, j);
                return p && p->type == k;
            };

            if (ofColour(x + 1, y)) {
                if (isMoverAt(x + 2, y)) {
                    hint({x + 1, y}, x + 2, y, x + 2, y + 1);
                    hint({x + 1, y}, x + 2, y, x + 2, y - 1);
                    hint({x + 1, y}, x + 2, y, x + 3, y);
                }
                if (isMoverAt(x - 1, y)) {
                    hint({x + 1, y}, x - 1, y, x - 1, y + 1);
                    hint({x + 1, y}, x - 1, y, x - 1, y - 1);
                    hint({x + 1, y}, x - 1, y, x - 2, y);
                }
            }
            if (cells.isBoardCell(x + 1, y) && ofColour(x + 2, y) && isMoverAt(x + 1, y)) {
                hint({x + 2, y}, x + 1, y, x + 1, y + 1);
                hint({x + 2, y}, x + 1, y, x + 1, y - 1);
            }

            if (ofColour(x, y + 1)) {
                if (isMoverAt(x, y + 2)) {
                    hint({x, y + 1}, x, y + 2, x + 1, y + 2);
                    hint({x, y + 1}, x, y + 2, x - 1, y + 2);
                    hint({x, y + 1}, x, y + 2, x, y + 3);
                }
                if (isMoverAt(x, y - 1)) {
                    hint({x, y + 1}, x, y - 1, x + 1, y - 1);
                    hint({x, y + 1}, x, y - 1, x - 1, y - 1);
                    hint({x, y + 1}, x, y - 1, x, y - 2);
                }
            }
            if (cells.isBoardCell(x, y + 1) && ofColour(x, y + 2) && isMoverAt(x, y + 1)) {
                hint({x, y + 2}, x, y + 1, x + 1, y + 1);
                hint({x, y + 2}, x, y + 1, x - 1, y + 1);
            }
        }
    }
    return found;
}

double rateMove(const Cells& cells, const Occupants& pieces, CellPos mover, CellPos gap) {
    auto at = [&](int x, int y) { return placedAt(cells, pieces, x, y); };
    const Piece* moving = at(mover.x, mover.y);
    if (!moving) return 0;
    // The colours after the swap; -1 where nothing can line up.
    auto colourAt = [&](int x, int y) {
        if (x == gap.x && y == gap.y) return moving->type;
        const Piece* p = (x == mover.x && y == mover.y) ? at(gap.x, gap.y) : at(x, y);
        return p && p->isBasicType() ? p->type : -1;
    };
    double value = 0;
    for (auto [cx, cy] : {std::pair{gap.x, gap.y}, std::pair{mover.x, mover.y}}) {
        const int k = colourAt(cx, cy);
        if (k < 1) continue;
        int left = cx, right = cx, bottom = cy, top = cy;
        while (isOnGrid(left - 1, cy) && colourAt(left - 1, cy) == k) --left;
        while (isOnGrid(right + 1, cy) && colourAt(right + 1, cy) == k) ++right;
        while (isOnGrid(cx, bottom - 1) && colourAt(cx, bottom - 1) == k) --bottom;
        while (isOnGrid(cx, top + 1) && colourAt(cx, top + 1) == k) ++top;
        const int h = right - left + 1, v = top - bottom + 1;
        if (h < 3 && v < 3) continue;
        // A row and a column of at most a board's width each, the crossing once.
        std::array<std::pair<int, int>, 2 * kBoardSize> clearedCells;
        size_t clearedCount = 0;
        auto clear = [&](int x, int y) { clearedCells[clearedCount++] = {x, y}; };
        if (h >= 3)
            for (int x = left; x <= right; ++x) clear(x, cy);
        if (v >= 3)
            for (int y = bottom; y <= top; ++y)
                if (y != cy || h < 3) clear(cx, y);
        // What a player weighs: the special piece the line makes, the pieces and the ice it
        // takes, specials it sets off, and lines low on the board, which bring more down.
        if (h >= 5 || v >= 5)
            value += 10;
        else if (h >= 3 && v >= 3)
            value += 7;
        else if (h == 4 || v == 4)
            value += 4;
        int lowest = kBoardSize;
        for (size_t i = 0; i < clearedCount; ++i) {
            const auto [x, y] = clearedCells[i];
            value += 1 + 2.0 * std::max(0, cells.ice[x][y] - 1);
            const Piece* p = (x == cx && y == cy) ? nullptr : at(x, y);
            if (p && isSpecialPower(p->power)) value += 3;
            lowest = std::min(lowest, y);
        }
        value += 0.1 * (kBoardSize - 1 - lowest);
    }
    return value;
}

std::optional<Move> bestMove(const Cells& cells, const Occupants& pieces,
                             const std::vector<Move>& moves) {
    if (moves.empty()) return std::nullopt;
    const Move* best = &moves.front();
    double bestValue = rateMove(cells, pieces, best->mover, best->gap);
    for (auto m = moves.begin() + 1; m != moves.end(); ++m) {
        const double v = rateMove(cells, pieces, m->mover, m->gap);
        if (v > bestValue + 1e-9) {
            best = &*m;
            bestValue = v;
        }
    }
    return *best;
}

}  // namespace board
