#pragma once
// How far a level in progress has got: the moves or seconds left, the score, and what each goal
// still asks for. The scene counts them as the rules clear pieces; the judgement reads them.

namespace board {

struct Goals {
    int score = 0;
    int iceLeft = 0;                   // layers of ice still on the board
    int fruitLeft[2] = {0, 0};         // fruit still to bring down, of type 11 and of type 12
    int targetLeft[4] = {0, 0, 0, 0};  // pieces still to collect for each target
    int movesLeft = 0;
    int secondsLeft = 120;  // a timed level's clock
    int iceTotal = 0;       // layers of ice the level started with
    int fruitTotal[2] = {0, 0};
    // Fruit pieces on the board now, and how many the refill keeps there (while that many are
    // still asked for).
    int fruitOnBoard = 0;
    int fruitOnBoardMin = 0;
};

}  // namespace board
