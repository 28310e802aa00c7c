#include "board/move_search.h"

#include <algorithm>
#include <array>
#include <utility>

namespace board {

namespace {

// The board as the search reads it, looked at once: for each cell the colour of the placed
// piece (0 for none, a hole or a piece of no colour), whether it is placed, can be swapped and
// is a special. A margin of empty cells around the grid lets the patterns reach past the edges
// without bounds checks.
class SearchGrid {
public:
    static constexpr int kMargin = 3;  // the farthest a pattern reaches from its first piece
    static constexpr int kSide = kBoardSize + 2 * kMargin;

    SearchGrid(const Cells& cells, const Occupants& pieces) : pieces_(pieces) {
        for (int x = 0; x < kBoardSize; ++x)
            for (int y = 0; y < kBoardSize; ++y) {
                if (!cells.isBoardCell(x, y) || !pieces[x][y].placed) continue;
                const Piece& p = pieces[x][y].piece;
                Entry& e = at(x, y);
                e.placed = true;
                e.colour = p.isBasicType() ? static_cast<signed char>(p.type) : 0;
                e.movable = p.canMove();
            }
    }

    struct Entry {
        signed char colour = 0;
        bool movable = false;
        bool placed = false;
    };
    // (x, y) may lie up to the margin outside the grid. One step in x is kSide entries, one
    // step in y one entry.
    static constexpr int index(int x, int y) { return (x + kMargin) * kSide + (y + kMargin); }
    const Entry& at(int x, int y) const { return entries_[index(x, y)]; }
    const Entry& entry(int i) const { return entries_[i]; }
    // The placed piece of a cell on the grid, or nullptr.
    const Piece* piece(int x, int y) const {
        return at(x, y).placed ? &pieces_[x][y].piece : nullptr;
    }

private:
    Entry& at(int x, int y) { return entries_[index(x, y)]; }

    const Occupants& pieces_;
    std::array<Entry, kSide * kSide> entries_{};
};

// rateMove on a grid already looked at; mover and gap on the grid.
double rateOn(const Cells& cells, const SearchGrid& grid, CellPos mover, CellPos gap) {
    const Piece* moving = grid.piece(mover.x, mover.y);
    if (!moving) return 0;
    const int gapColour = grid.at(gap.x, gap.y).colour;
    const int gapAt = SearchGrid::index(gap.x, gap.y),
              moverAt = SearchGrid::index(mover.x, mover.y);
    // The colours after the swap, by index; 0 where nothing can line up (the walks below stop
    // at the margin, which lies off the grid).
    auto colourAt = [&](int i) -> int {
        if (i == gapAt) return moving->type;
        if (i == moverAt) return gapColour;
        return grid.entry(i).colour;
    };
    constexpr int kRight = SearchGrid::kSide, kUp = 1;
    double value = 0;
    for (auto [cx, cy] : {std::pair{gap.x, gap.y}, std::pair{mover.x, mover.y}}) {
        const int centre = SearchGrid::index(cx, cy);
        const int k = colourAt(centre);
        if (k < 1) continue;
        int left = 0, right = 0, bottom = 0, top = 0;
        while (colourAt(centre - (left + 1) * kRight) == k) ++left;
        while (colourAt(centre + (right + 1) * kRight) == k) ++right;
        while (colourAt(centre - (bottom + 1) * kUp) == k) ++bottom;
        while (colourAt(centre + (top + 1) * kUp) == k) ++top;
        const int h = left + right + 1, v = bottom + top + 1;
        if (h < 3 && v < 3) continue;
        // A row and a column of at most a board's width each, the crossing once.
        std::array<std::pair<int, int>, 2 * kBoardSize> clearedCells;
        size_t clearedCount = 0;
        auto clear = [&](int x, int y) { clearedCells[clearedCount++] = {x, y}; };
        if (h >= 3)
            for (int x = cx - left; x <= cx + right; ++x) clear(x, cy);
        if (v >= 3)
            for (int y = cy - bottom; y <= cy + top; ++y)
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
            const Piece* p = (x == cx && y == cy) ? nullptr : grid.piece(x, y);
            if (p && isSpecialPower(p->power)) value += 3;
            lowest = std::min(lowest, y);
        }
        value += 0.1 * (kBoardSize - 1 - lowest);
    }
    return value;
}

std::vector<Move> findOn(const SearchGrid& grid) {
    std::vector<Move> found;
    found.reserve(32);  // a board offers a dozen or two
    // A piece at (x, y) that could be swapped away.
    auto isMoverAt = [&](int x, int y) { return grid.at(x, y).movable; };
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            const SearchGrid::Entry& a = grid.at(x, y);
            if (a.colour == 0 || !a.movable) continue;
            const int k = a.colour;
            // The piece of colour k at (nx, ny) swapped into the gap (gx, gy) completes the line.
            auto hint = [&](CellPos second, int gx, int gy, int nx, int ny) {
                const SearchGrid::Entry& third = grid.at(nx, ny);
                if (!third.movable || third.colour != k) return;
                found.push_back({{x, y}, second, {nx, ny}, {gx, gy}});
            };
            auto ofColour = [&](int i, int j) { return grid.at(i, j).colour == k; };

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
            if (ofColour(x + 2, y) && isMoverAt(x + 1, y)) {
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
            if (ofColour(x, y + 2) && isMoverAt(x, y + 1)) {
                hint({x, y + 2}, x, y + 1, x + 1, y + 1);
                hint({x, y + 2}, x, y + 1, x - 1, y + 1);
            }
        }
    }
    return found;
}

std::optional<Move> bestOn(const Cells& cells, const SearchGrid& grid,
                           const std::vector<Move>& moves) {
    if (moves.empty()) return std::nullopt;
    // Several patterns find the same swap; its rating depends on the swap alone. Kept by the
    // mover's cell and the side of it the gap is on.
    std::array<unsigned char, kBoardSize * kBoardSize * 4> slotOf{};  // 1 + index in `known`
    std::array<double, 64> known{};
    size_t knownCount = 0;
    auto rate = [&](const Move& m) {
        if (!isOnGrid(m.mover.x, m.mover.y) || !isOnGrid(m.gap.x, m.gap.y)) return 0.0;
        const int dx = m.gap.x - m.mover.x, dy = m.gap.y - m.mover.y;
        const int side = dx == 1 && dy == 0    ? 0
                         : dx == -1 && dy == 0 ? 1
                         : dx == 0 && dy == 1  ? 2
                         : dx == 0 && dy == -1 ? 3
                                               : -1;
        if (side < 0) return rateOn(cells, grid, m.mover, m.gap);
        unsigned char& slot = slotOf[size_t((m.mover.x * kBoardSize + m.mover.y) * 4 + side)];
        if (slot) return known[slot - 1];
        const double value = rateOn(cells, grid, m.mover, m.gap);
        if (knownCount < known.size()) {
            known[knownCount++] = value;
            slot = static_cast<unsigned char>(knownCount);
        }
        return value;
    };
    const Move* best = &moves.front();
    double bestValue = rate(*best);
    for (auto m = moves.begin() + 1; m != moves.end(); ++m) {
        const double v = rate(*m);
        if (v > bestValue + 1e-9) {
            best = &*m;
            bestValue = v;
        }
    }
    return *best;
}

}  // namespace

std::vector<Move> findMoves(const Cells& cells, const Occupants& pieces) {
    return findOn(SearchGrid(cells, pieces));
}

double rateMove(const Cells& cells, const Occupants& pieces, CellPos mover, CellPos gap) {
    // A swap with a cell off the grid is no move.
    if (!isOnGrid(mover.x, mover.y) || !isOnGrid(gap.x, gap.y)) return 0;
    return rateOn(cells, SearchGrid(cells, pieces), mover, gap);
}

std::optional<Move> bestMove(const Cells& cells, const Occupants& pieces,
                             const std::vector<Move>& moves) {
    return bestOn(cells, SearchGrid(cells, pieces), moves);
}

MoveSearch searchMoves(const Cells& cells, const Occupants& pieces) {
    const SearchGrid grid(cells, pieces);
    MoveSearch out;
    out.moves = findOn(grid);
    out.best = bestOn(cells, grid, out.moves);
    return out;
}

}  // namespace board
