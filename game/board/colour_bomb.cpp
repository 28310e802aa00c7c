/*
 * Draws one colour; the lower bound of 1 avoids a modulo by zero.
 */
#include "board/colour_bomb.h"

#include <algorithm>

#include "engine/base/random.h"

namespace board {

int colourForTriggeredColourBomb(int colourCount) {
    return static_cast<int>(engine::arc4random() % unsigned(std::max(colourCount, 1))) + 1;
}

}  // namespace board
