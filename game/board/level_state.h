#pragma once
// A snapshot of the level in progress, shown by the continue-or-quit dialog: 21 signed 32-bit
// integers in this order.

#include <cstdint>

namespace board {

struct LevelState {
    int32_t score = 0;
    int32_t targetScore = 0;
    int32_t jellyCleared = 0;
    int32_t jellyTotal = 0;
    int32_t fruitDone[2] = {0, 0};
    int32_t fruitTotal[2] = {0, 0};
    int32_t levelType = 0;
    int32_t removedCount = 0;
    int32_t level = 0;
    int32_t targetCount = 0;
    int32_t targetLeft[4] = {0, 0, 0, 0};
    int32_t targetCode[4] = {0, 0, 0, 0};
    int32_t addStepCount = 0;
};

static_assert(sizeof(LevelState) == 21 * sizeof(int32_t), "LevelState is 21 integers");

}  // namespace board
