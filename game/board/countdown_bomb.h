#pragma once
// A countdown bomb at the end of each move: it starts to pulse once its count is 3 or less, counts
// one down, and goes off at 0, which loses the level.

namespace board {

struct CountdownTick {
    bool pulses;    // its count was 3 or less as the move ended
    int countdown;  // the count after the move
    bool goesOff;
};
CountdownTick tickCountdown(int countdown);

}  // namespace board
