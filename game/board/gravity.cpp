#include "board/gravity.h"

namespace board {

namespace {

// The piece that comes out at the exit (x, top) from its entrance: it stands there, may move
// and is not on its way anywhere, and the exit is free.
BoardPiece* pieceAtEntrance(const Pieces& pieces, const Cells& cells, int x, int top) {
    const PortalPair* pair = cells.portalOfExit(x, top);
    if (!pair) return nullptr;
    const int ex = pair->entrance.x, ey = pair->entrance.y;
    if (!pieces.standsAt(ex, ey) || pieces.standsAt(x, top)) return nullptr;
    BoardPiece* piece = pieces.at(ex, ey);
    if (piece->moving || !piece->canMove()) return nullptr;
    return piece;
}

// A hole that a slide may fill: an empty board cell that is no fed top and that nothing fills
// from above.
bool isSlideTarget(const Pieces& pieces, const Cells& cells, int x, int y) {
    if (!cells.isBoardCell(x, y) || pieces.standsAt(x, y) || isFedTop(cells.markers[x][y]))
        return false;
    return !isFedFromAbove(pieces, cells, x, y);
}

PieceMove moveTo(Pieces& pieces, PieceMove::Kind kind, Motion motion, int fx, int fy, int x,
                 int y) {
    PieceMove move{kind, pieces.handleAt(fx, fy), {fx, fy}, {x, y}};
    pieces.moveTo(move.piece, x, y);
    move.piece->motion = motion;
    return move;
}

// A new piece listed in (x, y), on its way there.
void enter(Pieces& pieces, const Pieces::Handle& piece, int x, int y, Motion motion) {
    piece->setCell({x, y});
    piece->moving = true;
    piece->motion = motion;
    pieces.list(x, y, piece);
}

// One segment of column x: see fillColumns.
bool fillSegment(Pieces& pieces, const Cells& cells, NewPieces& fresh, int x, int top, int bottom,
                 PieceMoves& moves) {
    bool moved = false;
    int created = 0;
    auto comeIn = [&](int i) {
        const int row = top + 1 + created++;
        if (Pieces::Handle piece = fresh.atSegmentTop(x, i)) {
            enter(pieces, piece, x, i, Motion::Falling);
            PieceMove move{PieceMove::Kind::Enter, piece, {x, row}, {x, i}};
            move.enterRow = row;
            moves.push_back(std::move(move));
        }
    };
    for (int i = bottom; i <= top; ++i) {
        if (!cells.isBoardCell(x, i) || pieces.standsAt(x, i)) continue;
        int j = i + 1;
        while (j <= top && !pieces.standsAt(x, j)) ++j;
        if (j <= top) {
            const BoardPiece* piece = pieces.at(x, j);
            if (!piece->canMove())
                continue;  // a blocker holds up the column; the cells below wait for slides
            const Motion was = piece->motion;
            PieceMove move = moveTo(pieces, PieceMove::Kind::Fall, Motion::Falling, x, j, x, i);
            move.wasPassing = was == Motion::Sliding || was == Motion::Teleporting;
            move.wasFalling = was == Motion::Falling;
            moves.push_back(std::move(move));
            // Already on its way: it takes the new target; a later pass does the rest of the
            // segment.
            if (was == Motion::Falling) return true;
            moved = true;
            continue;
        }
        switch (cells.markers[x][top]) {
            case MARKER_PORTAL_OUT:
                if (BoardPiece* passing = pieceAtEntrance(pieces, cells, x, top)) {
                    moves.push_back(moveTo(pieces, PieceMove::Kind::Teleport, Motion::Teleporting,
                                           passing->cell().x, passing->cell().y, x, top));
                    moved = true;
                } else if (!portalCanPass(pieces, cells, x, top)) {
                    // Nothing will come through: the exit is fed like a column start meanwhile.
                    comeIn(i);
                    moved = true;
                }
                break;
            case MARKER_START:
                comeIn(i);
                moved = true;
                break;
            default:
                break;  // "begin" and unmarked tops are not fed
        }
    }
    return moved;
}

}  // namespace

bool isFedFromAbove(const Pieces& pieces, const Cells& cells, int x, int y) {
    if (!cells.isBoardCell(x, y)) return false;
    for (int j = y + 1; j < kBoardSize; ++j) {
        const int m = cells.markers[x][j];
        if (isSegmentBottom(m)) return false;
        if (pieces.standsAt(x, j) && !pieces.at(x, j)->canMove()) return false;
        if (isFedTop(m)) return true;
    }
    return false;
}

bool portalCanPass(const Pieces& pieces, const Cells& cells, int x, int top) {
    const PortalPair* pair = cells.portalOfExit(x, top);
    if (!pair) return false;
    const int ex = pair->entrance.x, ey = pair->entrance.y;
    if (!cells.isBoardCell(ex, ey)) return false;
    // A locked piece or a blocker standing on the entrance stays there, like in a fall.
    return !pieces.standsAt(ex, ey) || pieces.at(ex, ey)->canMove();
}

bool fillColumns(Pieces& pieces, const Cells& cells, NewPieces& fresh, PieceMoves& moves) {
    bool moved = false;
    for (int x = 0; x < kBoardSize; ++x) {
        // A segment acts only on its empty cells. Asked column by column: a portal may have
        // emptied its entrance in a column still to come.
        if (!pieces.hasEmptyBoardCellInColumn(cells, x)) continue;
        for (const ColumnSegment& segment : cells.segmentsOfColumn(x))
            moved =
                fillSegment(pieces, cells, fresh, x, segment.top, segment.bottom, moves) || moved;
    }
    return moved;
}

std::optional<PieceMove> slideIntoHole(Pieces& pieces, const Cells& cells,
                                       const SlideFilter& filter) {
    auto candidate = [&](int cx, int cy) {
        if (!cells.isBoardCell(cx, cy) || !pieces.standsAt(cx, cy)) return false;
        const BoardPiece* c = pieces.at(cx, cy);
        return c->canMove() && !isSegmentBottom(cells.markers[cx][cy]) && !c->moving &&
               filter.maySlide(*c);
    };
    // Only empty cells can be holes; nothing changes until a slide is made.
    const Pieces::CellSet empty = pieces.emptyBoardCells(cells);
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize && empty[x]; ++y) {
            if (!Pieces::has(empty, x, y) || !isSlideTarget(pieces, cells, x, y)) continue;
            for (int cx : {x + 1, x - 1})
                if (candidate(cx, y + 1))
                    return moveTo(pieces, PieceMove::Kind::Slide, Motion::Sliding, cx, y + 1, x, y);
        }
    return std::nullopt;
}

std::optional<PieceMove> slideOnLanding(Pieces& pieces, const Cells& cells, int x, int y) {
    if (isSegmentBottom(cells.markers[x][y])) return std::nullopt;
    for (int tx : {x - 1, x + 1})
        if (isSlideTarget(pieces, cells, tx, y - 1))
            return moveTo(pieces, PieceMove::Kind::Slide, Motion::Sliding, x, y, tx, y - 1);
    return std::nullopt;
}

bool fillStrandedHoles(Pieces& pieces, const Cells& cells, NewPieces& fresh, PieceMoves& moves) {
    if (!pieces.hasEmptyBoardCell(cells)) return false;  // the end of most waves
    bool filled = false;
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) {
            if (!cells.isBoardCell(x, y) || pieces.standsAt(x, y)) continue;
            Pieces::Handle piece = fresh.inHole(x, y);
            if (!piece) continue;
            enter(pieces, piece, x, y, Motion::Teleporting);
            moves.push_back({PieceMove::Kind::Appear, piece, {x, y}, {x, y}});
            filled = true;
        }
    return filled;
}

}  // namespace board
