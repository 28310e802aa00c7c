/*
 * Compares a score and the counts left in Goals with one level's limits, and matches single pieces
 * to target codes, keeping no state between calls.
 */
#include "board/level_judgement.h"

namespace board {

int starsForScore(const data::LevelItem& level, int score) {
    if (score >= level.threestar) return 3;
    if (score >= level.twostar) return 2;
    if (score >= level.onestar) return 1;
    return 0;
}

bool goalsMet(const data::LevelItem& level, const Goals& p) {
    // The one-star score is demanded of every stage type, so a board cleared of ice with too few
    // points still returns false; types under default need nothing more.
    if (p.score < level.onestar) return false;
    switch (level.stageType) {
        case data::LevelItem::kIce:
            return p.iceLeft == 0;
        case data::LevelItem::kFruit:
            return p.fruitLeft[0] <= 0 && p.fruitLeft[1] <= 0;
        case data::LevelItem::kCollect:
            return p.targetLeft[0] <= 0 && p.targetLeft[1] <= 0 && p.targetLeft[2] <= 0;
        default:
            return true;
    }
}

bool countsForTarget(int code, const Piece& piece, int stage) {
    if (code >= 1 && code <= 6) return piece.type == code;
    if (code == 7) return piece.power == POWER_S || piece.power == POWER_H;
    if (code == 8) return piece.power == POWER_CS;
    if (code == 9) return piece.power == POWER_BZ && stage == 0;
    return false;
}

}  // namespace board
