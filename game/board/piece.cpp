/*
 * Answers from the type and power codes alone whether a blast or a line may take a piece; both
 * tests refuse types from 107 up.
 */
#include "board/piece.h"

namespace board {

bool Piece::canBePowerPop() const {
    return type <= 10 || (type >= 100 && type <= 106) || type == TYPE_MOVABLE_BLOCKER;
}

bool Piece::canRemove() const {
    if (type >= 107) return false;
    switch (power) {
        case POWER_NONE:
        case POWER_BLOCK:
        case POWER_LOCK:
        case POWER_COVER:
        case POWER_LOCK_COVER:
        case POWER_DL:
            return true;
        default:
            return false;
    }
}

}  // namespace board
