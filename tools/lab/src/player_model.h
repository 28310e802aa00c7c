#pragma once
// The people the lab plays as. The expert is the greedy bot at machine speed; the others take
// time to look and react before each move (played on the virtual clock, so a timed level runs
// out as it would for them) and do not always see the best swap.
//
//   expert    always the best swap by the greedy ranking, no pause
//   average   2 s a move; one move in ten any legal swap (a slip), otherwise a swap from the
//             ranking with weights exp(-rank / 1.2): the best about 57 %, the second 25 %, ...
//   newcomer  3 s a move; any legal swap, all equally likely
//
// Every choice is drawn from the run's seeded generator: the same seed gives the same game.

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "greedy_policy.h"

namespace lab {

struct PlayerModel {
    const char* name = "expert";
    double secondsPerMove = 0;  // thought and reaction before each swap
    double slip = 0;            // chance of a swap picked without looking at its worth
    double temperature = 0;     // 0: always the best; higher spreads the choice down the ranking
    bool anyMove = false;       // every legal swap equally likely
};

// expert, average, newcomer.
const std::vector<PlayerModel>& playerModels();
// The model of that name, or none.
std::optional<PlayerModel> findPlayerModel(const std::string& name);
// Its index in playerModels(), or -1.
int playerIndex(const std::string& name);

// The swap this player makes on `board`, or none when the board offers no move.
std::optional<Swap> choose(const PlayerModel& player, const BoardView& board, std::mt19937& rng);

}  // namespace lab
