#pragma once
// One level of the catalogue, as read from its element in "share/candy/share/stage.xml".

#include <cstdint>
#include <vector>

namespace data {

struct LevelItem {
    // Goal kinds, the values of stageType ("passtype" in the catalogue). Kinds 6 and 7 play as
    // score levels.
    enum Kind : int32_t {
        kScore = 1,    // reach the one-star score in the moves
        kIce = 2,      // clear every layer of ice
        kFruit = 3,    // bring the fruit down to the exits
        kTimed = 4,    // reach the one-star score before the clock runs out
        kCollect = 5,  // clear the pieces the targets name
    };

    int32_t stageid = 0;    // level number as written in the file
    int32_t move = 0;       // moves available
    int32_t onestar = 0;    // score for one star; also the score every goal requires
    int32_t twostar = 0;    // score for two stars
    int32_t threestar = 0;  // score for three stars; the progress bar is threestar * 1.1 long
    int32_t stageType =
        0;  // goal kind ("passtype"): 1 score, 2 ice, 3 fruit, 4 timed, 5 collect, 6/7 like 1
    int32_t fruit[2] = {0, 0};               // fruit to bring down: [0] of type 11, [1] of type 12
    int32_t candynum = 0;                    // plain colours in play: 1..candynum
    int32_t targetCount = 0;                 // collection targets, 0..4
    int32_t targetCode[4] = {0, 0, 0, 0};    // 1..6 colour, 7 striped, 8 colour bomb, 9 area bomb
    int32_t targetAmount[4] = {0, 0, 0, 0};  // how many of each target; 0 at or beyond targetCount
    // False when the level's element was incomplete or malformed: the level is not playable and
    // the level map shows it locked. The other fields are then not to be trusted.
    bool valid = false;
};

// The catalogue indexed by level number; entry 0 stands before level 1 and is never played.
using LevelList = std::vector<const LevelItem*>;

}  // namespace data
