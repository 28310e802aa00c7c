/*
 * Builds a new piece by drawing a colour, which fruit may replace before a timer or bomb power is
 * set. refillCodes also updates the caller's counts, so each piece depends on those before it.
 */
#include "board/new_piece_codes.h"

#include <algorithm>
#include <cstdint>

#include "engine/base/random.h"

namespace board {

namespace {
int randomColour(int colourCount) {
    // Keeps the modulo from dividing by zero; a count of 0 gives colour 1.
    const int colours = std::max(colourCount, 1);
    return static_cast<int>(engine::arc4random() % static_cast<uint32_t>(colours)) + 1;
}
}  // namespace

Piece refillCodes(const RefillLevel& level, RefillCounts& counts) {
    Piece piece{randomColour(level.colourCount), POWER_NONE};
    // With one fruit left and fruitInPlay 3 the limit is 1, so no surplus fruit enters.
    if (level.fruit && counts.fruitOnBoard <
                           std::min(level.fruitLeft[0] + level.fruitLeft[1], level.fruitInPlay)) {
        int fruit = 0;
        if (level.fruitLeft[0] > 0 && level.fruitLeft[1] > 0)
            fruit = TYPE_FRUIT_XR + static_cast<int>(engine::arc4random() % 2);
        else if (level.fruitLeft[0] > 0)
            fruit = TYPE_FRUIT_XR;
        else if (level.fruitLeft[1] > 0)
            fruit = TYPE_FRUIT_CM;
        if (fruit) {
            piece.type = fruit;
            ++counts.fruitOnBoard;
        }
    }
    if (level.timed && engine::Random::shared().fraction() > 0.98) piece.power = POWER_TIME;
    // Fruit stays plain: a countdown bomb is a coloured piece, so the replacement waits for one.
    if (counts.bombsToReplace > 0 && piece.type <= 6) {
        --counts.bombsToReplace;
        piece.power = POWER_DL;
    }
    return piece;
}

Piece holeCodes(int colourCount) {
    return {randomColour(colourCount), POWER_NONE};
}

}  // namespace board
