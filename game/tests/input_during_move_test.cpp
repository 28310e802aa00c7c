// Input while a move plays, through brisk-headless as a finger would: a booster press, a swap or
// a tap at any moment of a move is refused and changes nothing, and the move is judged on its
// last points.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "headless_script_harness.h"

namespace {

#ifdef BRISK_HEADLESS_EXE

using nlohmann::json;
using scripttest::runHeadless;

// The staged boards are maps of their own, so that new level content leaves these moves alone.
std::string stagedMap(int level) {
    return (std::filesystem::path(__FILE__).parent_path() / "fixtures/input" /
            ("staged" + std::to_string(level) + ".tmx"))
        .string();
}

// Level 12 with every booster bought before (no introduction), plenty of coins, 40 moves and a
// colour bomb fired by a swap: a move of about 3.3 s (swap, clearing, falls, a praise at the end).
// A second colour bomb waits at the bottom left, so a swap there is always a move.
const std::string kStaged =
    "seed 3\n"
    "set gl 999\n"
    "set coins 100000\n"
    "set prop_intro_1001 true\n"
    "set prop_intro_1002 true\n"
    "set prop_intro_1003 true\n"
    "level 12 map " +
    stagedMap(12) +
    "\n"
    "moves 40\n"
    "put 4 4 1 2\n"
    "put 5 4 3 0\n"
    "put 3 0 4 2\n"
    "swap 4 4 right\n";

// What must not change when an input is refused.
json outcome(const json& dump) {
    return {dump["board"],           dump["score"],   dump["leftStep"], dump["coins"],
            dump["storedBestScore"], dump["dialogs"], dump["isFinish"]};
}

TEST(InputDuringMove, IsRefusedAtEveryMomentOfTheMove) {
    const std::string tail = "settle\ndump\n";
    scripttest::ScriptRun base = runHeadless(std::string(kStaged) + tail);
    ASSERT_EQ(base.status, 0) << base.err;
    ASSERT_EQ(base.dumps.size(), 1u);
    EXPECT_TRUE(base.dumps[0]["still"]);
    EXPECT_EQ(base.dumps[0]["leftStep"], 39);

    struct Input {
        const char* what;
        const char* line;
    };
    const Input inputs[] = {
        {"hammer", "press layerBottom 1"},
        {"fruit booster", "press layerBottom 2"},
        {"shuffle", "press layerBottom 3"},
        {"swap of a colour bomb", "swap 3 0 right"},
        {"tap", "tap 3 0"},
    };
    // During the swap, the first clearing, the falls, the last landings and the closing praise.
    const double moments[] = {0.1, 0.5, 1.2, 2.0, 3.1};
    for (const Input& input : inputs) {
        for (double at : moments) {
            SCOPED_TRACE(std::string(input.what) + " at " + std::to_string(at) + " s");
            std::string script = std::string(kStaged) + "wait " + std::to_string(at) + "\ndump\n" +
                                 input.line + "\n" + tail;
            scripttest::ScriptRun run = runHeadless(script);
            ASSERT_EQ(run.status, 0) << run.err;
            ASSERT_EQ(run.dumps.size(), 2u);
            EXPECT_TRUE(run.dumps[0]["poping"]) << "the move must still be running at this moment";
            EXPECT_TRUE(run.dumps[1]["still"]);
            EXPECT_EQ(outcome(run.dumps[1]), outcome(base.dumps[0]));
        }
    }
}

// The shuffle booster then two swaps right after it, as in the report from level 64: the first
// swap waits for the shuffle, the second for the first move, and the win keeps the final score.
TEST(InputDuringMove, ShuffleThenSwapsKeepTheWinsScore) {
    std::string script =
        "seed 16\n"
        "set prop_intro_1001 true\n"
        "set prop_intro_1002 true\n"
        "set prop_intro_1003 true\n"
        "set coins 100000\n"
        "level 64 map " +
        stagedMap(64) +
        "\n"
        "moves 12\n"
        "press layerBottom 3\n"
        "goals met\n"
        "dump\n"
        "swap 3 2 right\n"
        "wait 1.1\n"
        "swap 3 2 right\n"
        "wait 0.3\n"
        "dump\n"
        "swap 1 6 right\n"
        "swap 0 6 right\n"
        "settle\n"
        "dump\n"
        "wait 30\n"
        "dump\n";
    scripttest::ScriptRun run = runHeadless(script);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 4u);
    EXPECT_TRUE(run.dumps[0]["poping"]) << "the shuffle holds input";
    EXPECT_EQ(run.dumps[1]["leftStep"], run.dumps[0]["leftStep"].get<int>() - 1) << "one move only";
    EXPECT_TRUE(run.dumps[2]["still"]);
    const json& end = run.dumps[3];
    EXPECT_EQ(end["dialogs"], json::array({"GameWinLayer"}));
    EXPECT_EQ(end["storedBestScore"], end["score"]);
}

// A hammer pressed just after the swap that meets the goal: the press is refused and the level is
// won on that move, with no continue or fail dialog.
TEST(InputDuringMove, HammerPressedAfterTheWinningSwapIsRefused) {
    std::string script = std::string(kStaged) +
                         "wait 0.2\n"
                         "press layerBottom 1\n"
                         "goals met\n"
                         "settle\n"
                         "wait 90\n"  // the bonus plays the 39 moves left
                         "dump\n";
    scripttest::ScriptRun run = runHeadless(script);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 1u);
    const json& end = run.dumps[0];
    EXPECT_GE(end["coins"].get<int>(), 100000) << "nothing bought during the move";
    EXPECT_EQ(end["dialogs"], json::array({"GameWinLayer"}));
    EXPECT_EQ(end["storedBestScore"], end["score"]);
}

#endif

}  // namespace
