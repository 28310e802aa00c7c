/*
 * Steps a bomb's count: 1 pulses, drops to 0 and goes off.
 */
#include "board/countdown_bomb.h"

namespace board {

CountdownTick tickCountdown(int countdown) {
    const int next = countdown > 0 ? countdown - 1 : countdown;
    return {countdown <= 3, next, next < 1};
}

}  // namespace board
