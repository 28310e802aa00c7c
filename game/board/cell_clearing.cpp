/*
 * Works out the points for a cleared piece, what stays of it and what a hit does to a neighbour,
 * from the piece's own codes alone. Nothing here changes the board: the results are for the caller
 * to apply.
 */
#include "board/cell_clearing.h"

namespace board {

int pointsForClearing(const Piece& piece) {
    // The bonuses add up: chocolate under a lock brings 60 + 1000 + 1000 = 2060.
    int points = 60;
    if (piece.type >= TYPE_BLOCKER && piece.type <= TYPE_BLOCKER + 2) points += 1000;
    if (piece.type == TYPE_CHOCOLATE) points += 1000;
    if (piece.power == POWER_DL) points += 3000;
    if (isWrapped(piece.power)) points += 1000;
    return points;
}

std::optional<Piece> leftAfterClearing(const Piece& piece) {
    if (piece.type == TYPE_BLOCKER + 1 || piece.type == TYPE_BLOCKER + 2)
        return Piece{piece.type - 1, POWER_BLOCK, piece.countdown};
    if (piece.power == POWER_LOCK || piece.power == POWER_COVER)
        return Piece{piece.type, POWER_NONE, piece.countdown};
    if (piece.power == POWER_LOCK_COVER) return Piece{piece.type, POWER_LOCK, piece.countdown};
    return std::nullopt;
}

NeighbourHit neighbourHit(const Piece& n) {
    // Tested before the other types, so a cover decides first: a covered box is Cleared, not
    // opened.
    if (n.type == TYPE_BLOCKER || n.type == TYPE_CHOCOLATE || n.type == TYPE_MOVABLE_BLOCKER ||
        n.power == POWER_COVER || n.power == POWER_LOCK_COVER)
        return NeighbourHit::Cleared;
    if (n.type >= TYPE_BLOCKER + 1 && n.type <= TYPE_BLOCKER + 4) return NeighbourHit::LosesLayer;
    if (n.type == TYPE_BOX) return NeighbourHit::Opens;
    if (n.type == TYPE_BEAR && n.power == POWER_BLOCK) return NeighbourHit::FallsAsleep;
    return NeighbourHit::None;
}

}  // namespace board
