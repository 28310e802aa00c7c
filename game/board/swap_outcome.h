#pragma once
// What a swap of two neighbouring pieces does, by the pieces alone: two specials combine, a
// colour bomb swapped with a colour clears that colour, anything else counts only if it makes
// lines (board/lines.h) and is swapped back if it does not.

#include "board/piece.h"

namespace board {

enum class SwapOutcome {
    CombineSpecials,  // both pieces are specials (area bomb, colour bomb, striped)
    FirstIsBomb,      // the first piece is a colour bomb, the second a colour
    SecondIsBomb,     // the second piece is a colour bomb, the first a colour
    Lines,            // whatever lines the two make where they land
};

SwapOutcome swapOutcome(const Piece& first, const Piece& second);

}  // namespace board
