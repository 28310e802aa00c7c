// The back key as on a phone, through brisk-headless: it closes the topmost dialog; with none
// open, the level opens its settings (one at a time), the map goes to the title screen; a won
// level stays won; dialogs are drawn over the tutorial.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "headless_script_harness.h"

namespace {

#ifdef BRISK_HEADLESS_EXE

using nlohmann::json;
using scripttest::runHeadless;

// Title -> map -> level 1's start popup -> Play (the first item of the first page).
const char* kToLevelOne =
    "press lbStart\n"
    "touch 70 419\n"
    "press layerButtons 1\n"
    "settle\n";

TEST(BackKey, InALevelOpensOneSettingsDialogAndClosesIt) {
    std::string script =
        std::string("set gl 999\n") + kToLevelOne + "back\ndump\nback\ndump\nback\ndump\n";
    scripttest::ScriptRun run = runHeadless(script);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 3u);
    EXPECT_EQ(run.dumps[0]["dialogs"], json::array({"GameSetting"}));
    EXPECT_EQ(run.dumps[1]["dialogs"], json::array()) << "back closes the dialog it opened";
    EXPECT_EQ(run.dumps[2]["dialogs"], json::array({"GameSetting"}));
    for (const json& d : run.dumps) EXPECT_EQ(d["scene"], "GameScene");
}

TEST(BackKey, OnTheMapClosesTheStartPopupBeforeLeaving) {
    scripttest::ScriptRun run =
        runHeadless("press lbStart\ntouch 70 419\ndump\nback\ndump\nback\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 3u);
    EXPECT_EQ(run.dumps[0]["dialogs"], json::array({"LevelDetailLayer"}));
    EXPECT_EQ(run.dumps[1]["scene"], "LevelLayer");
    EXPECT_EQ(run.dumps[1]["dialogs"], json::array());
    EXPECT_EQ(run.dumps[2]["scene"], "MainScene");
}

TEST(BackKey, OnTheTitleScreenClosesTheSettingsBeforeEndingTheGame) {
    scripttest::ScriptRun run = runHeadless("press menuBottom 2\ndump\nback\ndump\nback\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 2u) << "the second back ends the run";
    EXPECT_EQ(run.dumps[0]["dialogs"], json::array({"GameSetting"}));
    EXPECT_EQ(run.dumps[1]["scene"], "MainScene");
    EXPECT_EQ(run.dumps[1]["dialogs"], json::array());
}

// Won by twenty colour-bomb pairs; back during the result banner and on the win dialog.
TEST(BackKey, AWonLevelStaysWon) {
    namespace fs = std::filesystem;
    fs::path data = fs::temp_directory_path() / ("brisk-back-won-" + std::to_string(::getpid()));
    fs::remove_all(data);
    std::string script = std::string("set gl 999\n") + kToLevelOne;
    for (int i = 0; i < 20; ++i) script += "put 4 4 1 2\nput 5 4 2 2\nswap 4 4 right\nsettle\n";
    script += "back\ndump\nwait 8\ndump\nback\ndump\n";
    scripttest::ScriptRun run = runHeadless(script, "--data '" + data.string() + "'");
    std::ifstream log(data / "analytics.jsonl");
    std::stringstream events;
    events << log.rdbuf();
    fs::remove_all(data);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 3u);
    EXPECT_EQ(run.dumps[0]["dialogs"], json::array()) << "no settings over the result banner";
    EXPECT_EQ(run.dumps[1]["dialogs"], json::array({"GameWinLayer"}));
    EXPECT_EQ(run.dumps[2]["scene"], "LevelLayer") << "back on the win dialog leads to the map";
    EXPECT_EQ(run.dumps[2]["maxLevel"], 2);
    EXPECT_EQ(events.str().find("onFailed"), std::string::npos);
    EXPECT_EQ(events.str().find("game_finish_fail"), std::string::npos);
}

// Level 5 lost opens the offer of five more moves; back declines it: the fail dialog follows.
TEST(BackKey, OnTheOutOfMovesOfferGivesUp) {
    scripttest::ScriptRun run = runHeadless(
        "set gl 999\nlevel 5\nmoves 1\nput 4 4 1 2\nput 5 4 2 2\nswap 4 4 right\nsettle\nwait "
        "2\ndump\n"
        "back\nwait 5\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 2u);
    EXPECT_EQ(run.dumps[0]["dialogs"], json::array({"GameBack"}));
    EXPECT_EQ(run.dumps[1]["dialogs"], json::array({"GameFailLayer"}));
}

// Level 1's tutorial is on: the settings dialog opened by back is drawn over its mask and hand.
TEST(BackKey, TheSettingsDialogIsDrawnOverTheTutorial) {
    scripttest::ScriptRun run = runHeadless(std::string(kToLevelOne) + "back\ndump\nlayout\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 2u);
    EXPECT_EQ(run.dumps[0]["dialogs"], json::array({"GameSetting"}));
    // The layout lists what is drawn in drawing order.
    const json& nodes = run.dumps[1]["nodes"];
    int hand = -1, firstSettingsButton = -1;
    for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
        if (nodes[i]["name"] == "guideHand") hand = i;
        if (nodes[i]["path"] == "layerButtons" && firstSettingsButton < 0) firstSettingsButton = i;
    }
    ASSERT_GE(hand, 0) << "the tutorial shows its hand";
    ASSERT_GE(firstSettingsButton, 0);
    EXPECT_LT(hand, firstSettingsButton);
}

#endif

}  // namespace
