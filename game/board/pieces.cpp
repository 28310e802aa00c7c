#include "board/pieces.h"

#include <cassert>
#include <utility>

namespace board {

BoardPiece& BoardPiece::operator=(const BoardPiece& other) {
    if (this == &other) return *this;
    Piece::operator=(other);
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
    Handle keep = piece;
    const CellPos from = keep->cell_;
    if (isOnGrid(from.x, from.y) && grid_[from.x][from.y] == keep) put(from.x, from.y, nullptr);
    keep->setCell({x, y});
    keep->moving = true;
    put(x, y, keep);
}

void Pieces::swap(const Handle& a, const Handle& b) {
    Handle pa = a, pb = b;
    const CellPos ca = pa->cell_;
    pa->setCell(pb->cell_);
    pb->setCell(ca);
    pa->moving = true;
    pb->moving = true;
    put(pa->cell_.x, pa->cell_.y, pa);
    put(pb->cell_.x, pb->cell_.y, pb);
}

void Pieces::setBoardCells(const Cells& cells) {
    board_.reset();
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y)
            if (cells.ice[x][y] > 0) board_.set(bit(x, y));
}

void Pieces::checkRecord(const Cells& cells) const {
#ifndef NDEBUG
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) {
            assert(board_.test(bit(x, y)) == cells.isBoardCell(x, y));
            assert(standing_.test(bit(x, y)) == standsAt(x, y));
        }
#else
    (void)cells;
#endif
}

bool Pieces::hasEmptyBoardCell(const Cells& cells) const {
    checkRecord(cells);
    return (board_ & ~standing_).any();
}

bool Pieces::hasEmptyBoardCellInColumn(const Cells& cells, int x) const {
    checkRecord(cells);
    const CellSet column = CellSet((1ul << kBoardSize) - 1) << bit(x, 0);
    return (board_ & ~standing_ & column).any();
}

Pieces::CellSet Pieces::emptyBoardCells(const Cells& cells) const {
    checkRecord(cells);
    return board_ & ~standing_;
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
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y)
            if (grid_[x][y]) put(x, y, nullptr);
}

}  // namespace board
