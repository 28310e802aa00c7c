#pragma once
// One play of a level by the lab's player, through the real level scene on the headless
// backend: a fresh board for the seed, the player's swaps dragged in as touches after the
// player's pause, the virtual clock run as fast as the game allows (no drawing), until a closing
// dialog opens.

#include <cstdint>
#include <memory>
#include <string>

#include "player_model.h"

namespace lab {

struct RunResult {
    int32_t level = 0;
    int32_t seed = 0;
    int32_t player = 0;  // index in playerModels()
    int32_t kind = 0;    // the level's goal kind
    int32_t won = 0;
    int32_t stars = 0;
    int32_t score = 0;
    // Moves left (seconds on a timed level) when the goal was first complete (score levels: when
    // the score first reached one star), -1 when it never was.
    int32_t movesLeftAtGoal = -1;
    // Moves played when the level's own goal (ice, fruit, targets) was met, score aside; -1 never.
    int32_t movesToGoal = -1;
    int32_t movesPlayed = 0;
    // 0 ended normally; 1 the level did not open; 2 it stopped taking input without ending.
    int32_t fault = 0;
    char why[120] = {};  // for a fault: the scene's state when the run gave up
};

// A headless game session: one per process (the game keeps its state in singletons).
class LabSession {
public:
    // `assetRoot`: the runtime asset tree. The profile lives in a temporary folder.
    explicit LabSession(const std::string& assetRoot);
    ~LabSession();
    LabSession(const LabSession&) = delete;
    LabSession& operator=(const LabSession&) = delete;

    // Number of levels in the catalogue (entries after entry 0).
    int levelCount() const;
    RunResult play(int level, int seed, const PlayerModel& player = PlayerModel{});

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace lab
