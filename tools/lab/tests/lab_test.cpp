// The lab's player reads boards the way the game plays them, and a tiny lab run plays real
// levels to their end through the game.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "greedy_policy.h"
#include "lab_report.h"
#include "play/candy.h"
#include "player_model.h"
#include "run_pool.h"
#include "temp_dir.h"

namespace lab {
namespace {

// A board from rows of text, top row first: digits are colours, 'c' a colour bomb of colour 1,
// 'h' a row-striped piece of colour 2, '#' a one-layer blocker, 'L' a locked piece of colour 3,
// '.' a hole; `ice` marks cells with one layer of ice ('1').
BoardView board(const std::array<const char*, 9>& rows, int kind = 1,
                const std::array<const char*, 9>* ice = nullptr) {
    BoardView b;
    b.kind = kind;
    for (int r = 0; r < 9; ++r)
        for (int x = 0; x < 9; ++x) {
            int y = 8 - r;
            CellView& c = b.cells[x][y];
            char ch = rows[size_t(r)][x];
            c.exists = ch != '.';
            if (ice && (*ice)[size_t(r)][x] == '1') c.ice = 1;
            if (!c.exists) continue;
            c.piece = true;
            c.movable = true;
            if (ch >= '1' && ch <= '6') c.type = ch - '0';
            if (ch == 'c') c.type = 1, c.power = play::POWER_CS;
            if (ch == 'h') c.type = 2, c.power = play::POWER_H;
            if (ch == '#')
                c.type = play::TYPE_BLOCKER, c.power = play::POWER_BLOCK, c.movable = false;
            if (ch == 'L') c.type = 3, c.power = play::POWER_LOCK, c.movable = false;
        }
    return b;
}

// Colours 3..6 in a pattern with no line and no move; tests paint what they need over it.
constexpr std::array<const char*, 9> kStill = {"345634563", "563456345", "345634563",
                                               "563456345", "345634563", "563456345",
                                               "345634563", "563456345", "345634563"};

std::array<const char*, 9> with(std::array<std::string, 9>& keep,
                                std::initializer_list<std::pair<int, std::string>> rows) {
    for (int r = 0; r < 9; ++r) keep[size_t(r)] = kStill[size_t(r)];
    for (auto& [r, text] : rows) keep[size_t(r)] = text;
    std::array<const char*, 9> out;
    for (int r = 0; r < 9; ++r) out[size_t(r)] = keep[size_t(r)].c_str();
    return out;
}

TEST(GreedyPolicy, FindsExactlyTheSwapsTheGameKeeps) {
    std::array<std::string, 9> keep;
    // Row 8 (top): 1 1 . 1 -> dragging (3,8) left completes 1 1 1; a locked piece cannot move; a
    // colour bomb swaps with any plain piece; a blocker never moves.
    auto rows = with(keep, {{0, "11213456L"}, {8, "c#3456345"}});
    BoardView b = board(rows);
    std::vector<Swap> swaps = legalSwaps(b);
    auto has = [&](int x, int y, int dx, int dy) {
        for (const Swap& s : swaps)
            if (s.x == x && s.y == y && s.dx == dx && s.dy == dy) return true;
        return false;
    };
    EXPECT_TRUE(has(2, 8, 1, 0));   // 1 1 [2 1] -> 1 1 1 2
    EXPECT_TRUE(has(0, 0, 0, 1));   // the colour bomb with the piece above it
    EXPECT_FALSE(has(0, 0, 1, 0));  // not with the blocker
    for (const Swap& s : swaps) {
        EXPECT_FALSE(s.x == 8 && s.y == 8) << "the locked piece moved";
        EXPECT_FALSE(s.x + s.dx == 1 && s.y + s.dy == 0) << "the blocker moved";
    }
}

TEST(GreedyPolicy, PrefersGoalThenSpecialsThenScore) {
    std::array<std::string, 9> keep;
    // Two moves: (2,8) right makes three in the top row; (2,0) up makes four in the bottom row (a
    // striped piece). On a score level the four wins; on an ice level with ice under the top row,
    // the three wins.
    auto rows = with(keep, {{0, "112134563"}, {8, "221234563"}, {7, "562456345"}});
    BoardView score = board(rows);
    std::mt19937 rng(1);
    auto pick = chooseSwap(score, rng);
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->y, 0) << "score level: the striped piece first";
    std::array<const char*, 9> ice = {"111......", ".........", ".........",
                                      ".........", ".........", ".........",
                                      ".........", ".........", "........."};
    BoardView iced = board(rows, 2, &ice);
    pick = chooseSwap(iced, rng);
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->y, 8) << "ice level: the ice first";
}

// The newcomer picks among all legal swaps alike, never an illegal one; the average player takes
// the best swap most often but not always, and never strays outside the legal ones either.
TEST(PlayerModels, ChooseAmongLegalSwapsAsTheirParametersSay) {
    std::array<std::string, 9> keep;
    auto rows = with(keep, {{0, "112134563"}, {8, "221234563"}, {7, "562456345"}});
    BoardView b = board(rows);
    std::vector<Swap> legal = legalSwaps(b);
    ASSERT_GE(legal.size(), 3u);
    auto index = [&](const Swap& s) {
        for (size_t i = 0; i < legal.size(); ++i)
            if (legal[i].x == s.x && legal[i].y == s.y && legal[i].dx == s.dx &&
                legal[i].dy == s.dy)
                return int(i);
        return -1;
    };
    std::mt19937 bestRng(1);
    const int best = index(*chooseSwap(b, bestRng));
    const int draws = 3000;
    for (const char* name : {"newcomer", "average"}) {
        PlayerModel player = *findPlayerModel(name);
        std::mt19937 rng(7);
        std::vector<int> seen(legal.size(), 0);
        for (int i = 0; i < draws; ++i) {
            std::optional<Swap> pick = choose(player, b, rng);
            ASSERT_TRUE(pick);
            int k = index(*pick);
            ASSERT_GE(k, 0) << name << " made an illegal swap";
            ++seen[size_t(k)];
        }
        const double share = double(seen[size_t(best)]) / draws;
        if (player.anyMove) {
            for (size_t k = 0; k < legal.size(); ++k)
                EXPECT_NEAR(double(seen[k]) / draws, 1.0 / double(legal.size()), 0.05)
                    << name << ": swap " << k << " of " << legal.size();
        } else {
            EXPECT_GT(share, 0.45) << name << " should usually take the best swap";
            EXPECT_LT(share, 0.8) << name << " should not always take the best swap";
        }
    }
    EXPECT_FALSE(choose(*findPlayerModel("newcomer"), board(kStill), bestRng))
        << "no move on a still board";
    EXPECT_FALSE(findPlayerModel("wizard"));
}

// Each model plays the same game again from the same seed; the models differ from each other;
// and a person's pause runs on the level's clock: on a timed level the average player (2 s a
// move) gets through far fewer moves than the expert, and no more than the time allows.
TEST(PlayerModels, RepeatPerSeedAndPlayTimedLevelsAtTheirPace) {
    PoolOptions options;
    options.workers = 3;
    options.assetRoot = BRISK_RUNTIME_DIR;
    options.progress = false;
    const int expert = playerIndex("expert"), average = playerIndex("average"),
              newcomer = playerIndex("newcomer");
    const int timed = 99;  // the level that brings timed play
    std::vector<Job> jobs;
    for (int round = 0; round < 2; ++round)
        for (int player : {expert, average, newcomer})
            for (int seed : {1, 2}) jobs.push_back({3, seed, player});
    for (int player : {expert, average}) jobs.push_back({timed, 1, player});
    std::vector<Crash> crashes;
    std::vector<RunResult> runs = runAll(jobs, options, crashes);
    EXPECT_TRUE(crashes.empty());
    ASSERT_EQ(runs.size(), jobs.size());
    for (size_t i = 0; i < 6; ++i) {
        const RunResult &a = runs[i], &b = runs[i + 6];
        EXPECT_EQ(a.player, jobs[i].player);
        EXPECT_EQ(a.fault, 0);
        EXPECT_TRUE(a.score == b.score && a.won == b.won && a.movesPlayed == b.movesPlayed)
            << playerModels()[size_t(a.player)].name << " seed " << a.seed << ": score " << a.score
            << " then " << b.score;
    }
    EXPECT_NE(runs[0].score, runs[4].score) << "the expert and the newcomer played one game";
    const RunResult &fast = runs[12], &paced = runs[13];
    ASSERT_EQ(fast.kind, 4) << "level " << timed << " is no longer timed";
    EXPECT_EQ(paced.fault, 0);
    EXPECT_LT(paced.movesPlayed * 2, fast.movesPlayed);
    // 120 s and the +5 s pieces cleared on the way: at 2 s a move, no more than a move per 2 s.
    EXPECT_LE(paced.movesPlayed, 90);
    std::vector<LevelStats> stats = summarise(runs);
    EXPECT_NE(statsCsv(stats).find("\n3,newcomer,1,4,"), std::string::npos) << statsCsv(stats);
    EXPECT_NE(rangeSummary(stats, 30).find("average"), std::string::npos);
}

TEST(LabRun, PlaysRealLevelsToTheirEnd) {
    PoolOptions options;
    options.workers = 2;
    options.assetRoot = BRISK_RUNTIME_DIR;
    options.progress = false;
    std::vector<Crash> crashes;
    std::vector<RunResult> runs = runAll({{1, 1}, {1, 2}, {6, 1}, {6, 2}}, options, crashes);
    EXPECT_TRUE(crashes.empty());
    ASSERT_EQ(runs.size(), 4u);
    for (const RunResult& r : runs) {
        EXPECT_EQ(r.fault, 0) << "level " << r.level << " seed " << r.seed;
        EXPECT_GT(r.movesPlayed, 0);
        EXPECT_GT(r.score, 0);
        EXPECT_EQ(r.stars > 0, r.won == 1);
    }
    EXPECT_NE(runs[0].score, runs[1].score) << "another seed, another game";
    std::vector<LevelStats> stats = summarise(runs);
    ASSERT_EQ(stats.size(), 2u);
    EXPECT_EQ(stats[0].runs, 2);
    EXPECT_NE(plotSvg(stats).find("<polyline"), std::string::npos);
    EXPECT_NE(statsCsv(stats).find("\n6,expert,2,2,"), std::string::npos);
}

// Same level, seed and code, same run: whether runs follow each other in one process or each is
// forked from the set-up state, and wherever the heap puts things. The temporary folder's name
// changes the size of the path strings the session allocates, and so where later nodes land;
// with the order of actions following addresses, 8 of these 20 runs changed with it (a short
// and a long name show it).
TEST(LabRun, SameSeedSameRunWhereverTheHeapLies) {
    namespace fs = std::filesystem;
    // TMPDIR as it was when the test ends, however it ends.
    struct TmpDirBack {
        std::optional<std::string> old;
        ~TmpDirBack() {
            if (old) {
                setenv("TMPDIR", old->c_str(), 1);
            } else {
                unsetenv("TMPDIR");
            }
        }
    } back{std::getenv("TMPDIR") ? std::optional<std::string>(std::getenv("TMPDIR"))
                                 : std::nullopt};
    brisk::testing::TempDir base("brisk-lab-heap-");
    std::vector<Job> jobs;
    for (int level : {9, 12})
        for (int seed = 1; seed <= 10; ++seed) jobs.push_back({level, seed});
    std::vector<RunResult> first;
    std::string firstWhere;
    for (const char* name : {"h", "heap-layout-with-a-much-longer-folder-name"}) {
        fs::path dir = base / name;
        fs::create_directories(dir);
        setenv("TMPDIR", dir.c_str(), 1);
        for (bool isolated : {false, true}) {
            PoolOptions options;
            options.workers = 2;
            options.assetRoot = BRISK_RUNTIME_DIR;
            options.progress = false;
            options.isolated = isolated;
            std::vector<Crash> crashes;
            std::vector<RunResult> runs = runAll(jobs, options, crashes);
            EXPECT_TRUE(crashes.empty());
            std::string where = std::string(name) + (isolated ? ", isolated" : ", one process");
            if (first.empty()) {
                first = runs;
                firstWhere = where;
                continue;
            }
            ASSERT_EQ(runs.size(), first.size());
            for (size_t i = 0; i < runs.size(); ++i) {
                const RunResult &a = first[i], &b = runs[i];
                EXPECT_TRUE(a.score == b.score && a.won == b.won &&
                            a.movesPlayed == b.movesPlayed &&
                            a.movesLeftAtGoal == b.movesLeftAtGoal && a.fault == b.fault)
                    << "level " << a.level << " seed " << a.seed << ": score " << a.score << " ("
                    << firstWhere << ") against " << b.score << " (" << where << ")";
            }
        }
    }
}

}  // namespace
}  // namespace lab
