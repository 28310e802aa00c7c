#pragma once
// The lab's difficulty report: per player model and level the win rate, the stars, the mean
// score and the moves left at a win, as CSV; an SVG plot of each model's win rate and three-star
// rate over the levels; and a summary per model and range of levels for a reader.

#include <string>
#include <vector>

#include "level_run.h"

namespace lab {

struct LevelStats {
    int player = 0;  // index in playerModels()
    int level = 0;
    int kind = 0;
    int runs = 0, wins = 0, faults = 0;
    int stars[4] = {0, 0, 0, 0};
    double meanScore = 0;
    double meanMovesLeftAtWin = 0;  // over the wins
    // For calibrating: how many runs met the goal at all, and the scores and moves seen.
    std::vector<int> scores;         // every run's final score
    std::vector<int> movesToGoal;    // runs that met the goal: moves played by then
    std::vector<int> goalRunScores;  // final scores of the runs that met the goal

    double winRate() const { return runs ? double(wins) / runs : 0; }
    double threeStarRate() const { return runs ? double(stars[3]) / runs : 0; }
};

// Groups run results by player model and level (sorted by model, then level).
std::vector<LevelStats> summarise(const std::vector<RunResult>& runs);

std::string statsCsv(const std::vector<LevelStats>& stats);
std::string runsCsv(const std::vector<RunResult>& runs);
std::string plotSvg(const std::vector<LevelStats>& stats);
// Per model and block of `block` levels: mean win rate, three-star rate, the hardest level, faults.
std::string rangeSummary(const std::vector<LevelStats>& stats, int block);
// Per model and goal kind (score, ice, fruit, timed, collect): mean win and three-star rate.
std::string kindSummary(const std::vector<LevelStats>& stats);

}  // namespace lab
