#include "board/pieces.h"

namespace board {

void Pieces::moveTo(const Handle& piece, int x, int y) {
    Handle keep = piece;
    const CellPos from = keep->cell;
    if (isOnGrid(from.x, from.y) && grid_[from.x][from.y] == keep) grid_[from.x][from.y].reset();
    keep->cell = {x, y};
    keep->moving = true;
    grid_[x][y] = keep;
}

void Pieces::swap(const Handle& a, const Handle& b) {
    Handle pa = a, pb = b;
    std::swap(pa->cell, pb->cell);
    pa->moving = true;
    pb->moving = true;
    grid_[pa->cell.x][pa->cell.y] = pa;
    grid_[pb->cell.x][pb->cell.y] = pb;
}

bool Pieces::hasEmptyBoardCell(const Cells& cells) const {
    // standsAt without its bounds checks: gravity asks at every landing.
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) {
            if (cells.ice[x][y] <= 0) continue;
            const BoardPiece* p = grid_[x][y].get();
            if (!p || p->leaving || !p->shown || p->cell.x != x || p->cell.y != y) return true;
        }
    return false;
}

Occupants Pieces::occupants() const {
    Occupants out;
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y)
            if (const BoardPiece* p = grid_[x][y].get())
                out[x][y] = {*p, true, stands(p), p->moving};
    return out;
}

void Pieces::clear() {
    for (auto& column : grid_)
        for (Handle& h : column) h.reset();
}

}  // namespace board
