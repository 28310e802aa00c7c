/*
 * Keeps the grid of listed pieces in step with a bit record of the cells where a piece stands.
 * Listings change through put, while a piece's setters and its assignment report back through
 * pieceChanged; both paths end in refresh, which recomputes a cell's bit. The queries for empty
 * cells then need only the board mask and that record, so setBoardCells has to run before them.
 */
#include "board/pieces.h"

#include <cassert>
#include <utility>

namespace board {

BoardPiece& BoardPiece::operator=(const BoardPiece& other) {
    if (this == &other) return *this;
    Piece::operator=(other);
    // Saved before copyState overwrites it, because the cell left behind needs its bit recomputed
    // too. The board link and listing count stay this object's own.
    const CellPos before = cell_;
    copyState(other);
    if (board_) board_->pieceChanged(*this, before);
    return *this;
}

void BoardPiece::copyState(const BoardPiece& other) {
    cell_ = other.cell_;
    leaving_ = other.leaving_;
    shown_ = other.shown_;
    stateCounter = other.stateCounter;
    moving = other.moving;
    motion = other.motion;
}

void BoardPiece::setCell(CellPos cell) {
    const CellPos before = cell_;
    cell_ = cell;
    if (board_) board_->pieceChanged(*this, before);
}

void BoardPiece::setLeaving(bool leaving) {
    leaving_ = leaving;
    if (board_) board_->pieceChanged(*this, cell_);
}

void BoardPiece::setShown(bool shown) {
    shown_ = shown;
    if (board_) board_->pieceChanged(*this, cell_);
}

void Pieces::put(int x, int y, Handle piece) {
    if (piece) {
        // A piece is listed on one board at a time.
        assert(!piece->board_ || piece->board_ == this);
        piece->board_ = this;
        // Counts the new listing before dropping the old one: listing a piece again in its own
        // cell goes 1, 2, 1, whereas the reverse order would reach 0 and cut its link to the
        // board.
        ++piece->listings_;
    }
    Handle old = std::exchange(grid_[x][y], std::move(piece));
    if (old && --old->listings_ == 0) old->board_ = nullptr;
    refresh(x, y);
}

void Pieces::pieceChanged(const BoardPiece& piece, CellPos before) {
    // Only the cells the piece belongs to, before and after, can have changed.
    if (isOnGrid(before.x, before.y)) refresh(before.x, before.y);
    if (isOnGrid(piece.cell_.x, piece.cell_.y)) refresh(piece.cell_.x, piece.cell_.y);
}

void Pieces::list(int x, int y, Handle piece) {
    put(x, y, std::move(piece));
}

void Pieces::moveTo(const Handle& piece, int x, int y) {
    // A copy, because the argument may refer to the very grid slot that the next put empties.
    Handle keep = piece;
    const CellPos from = keep->cell_;
    if (isOnGrid(from.x, from.y) && grid_[from.x][from.y] == keep) put(from.x, from.y, nullptr);
    keep->setCell({x, y});
    keep->moving = true;
    put(x, y, std::move(keep));
}

void Pieces::swap(const Handle& a, const Handle& b) {
    Handle pa = a, pb = b;
    const CellPos ca = pa->cell_;
    pa->setCell(pb->cell_);
    pb->setCell(ca);
    pa->moving = true;
    pb->moving = true;
    // Both cells are read before the handles are moved away. The first put may take b's last
    // listing, and pb keeps it alive until the second lists it again.
    const CellPos at = pa->cell_, bt = pb->cell_;
    put(at.x, at.y, std::move(pa));
    put(bt.x, bt.y, std::move(pb));
}

void Pieces::setBoardCells(const Cells& cells) {
    boardCells_ = {};
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y)
            if (cells.ice[x][y] > 0) boardCells_[x] |= static_cast<std::uint16_t>(1u << y);
}

void Pieces::checkRecord(const Cells& cells) const {
#ifndef NDEBUG
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) {
            assert(has(boardCells_, x, y) == cells.isBoardCell(x, y));
            assert(has(standing_, x, y) == standsAt(x, y));
        }
#else
    (void)cells;
#endif
}

bool Pieces::hasEmptyBoardCell(const Cells& cells) const {
    checkRecord(cells);
    unsigned empty = 0;
    // Board bits 0111 with standing bits 0101 leave 0010, so the cell at y = 1 is empty.
    for (int x = 0; x < kBoardSize; ++x) empty |= boardCells_[x] & ~standing_[x];
    return empty != 0;
}

bool Pieces::hasEmptyBoardCellInColumn(const Cells& cells, int x) const {
    checkRecord(cells);
    return (boardCells_[x] & ~standing_[x]) != 0;
}

Pieces::CellSet Pieces::emptyBoardCells(const Cells& cells) const {
    checkRecord(cells);
    CellSet empty;
    for (int x = 0; x < kBoardSize; ++x)
        empty[x] = static_cast<std::uint16_t>(boardCells_[x] & ~standing_[x]);
    return empty;
}

Occupants Pieces::occupants() const {
    Occupants out;
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y)
            if (const BoardPiece* p = grid_[x][y].get()) {
                // Listed where it belongs, it stands there as the record says.
                const bool placed =
                    p->cell_.x == x && p->cell_.y == y ? has(standing_, x, y) : stands(p);
                assert(placed == stands(p));
                out[x][y] = {*p, true, placed, p->moving};
            }
    return out;
}

// Goes through put so that each piece forgets this board; handles held elsewhere can outlive it,
// and their setters would otherwise call into a destroyed object.
void Pieces::clear() {
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y)
            if (grid_[x][y]) put(x, y, nullptr);
}

}  // namespace board
