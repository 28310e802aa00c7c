/*
 * Sorts a swap into one of four outcomes; two specials are tested first, so a colour bomb beside a
 * striped piece combines instead of clearing a colour.
 */
#include "board/swap_outcome.h"

namespace board {

SwapOutcome swapOutcome(const Piece& first, const Piece& second) {
    if (isSpecialPower(first.power) && isSpecialPower(second.power))
        return SwapOutcome::CombineSpecials;
    if (first.power == POWER_CS && second.isBasicType()) return SwapOutcome::FirstIsBomb;
    if (second.power == POWER_CS && first.isBasicType()) return SwapOutcome::SecondIsBomb;
    return SwapOutcome::Lines;
}

}  // namespace board
