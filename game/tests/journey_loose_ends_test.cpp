// The journey's small promises, through brisk-headless as a player meets them: a tutorial done is
// not shown again, the board takes input soon after Play, the win dialog's share pays once, the
// title screen's web entry can be pressed.
#include <gtest/gtest.h>

#include <string>

#include "headless_script_harness.h"

namespace {

#ifdef BRISK_HEADLESS_EXE

using nlohmann::json;
using scripttest::runHeadless;

// Title -> map -> level 1's start popup -> Play.
const char* kPlayLevelOne = "press lbStart\ntouch 70 419\npress layerButtons 1\n";

bool showsGuideHand(const json& layout) {
    for (const json& node : layout["nodes"])
        if (node["name"] == "guideHand") return true;
    return false;
}

TEST(Journey, ATutorialGoneThroughIsNotShownAgain) {
    // Level 1's three swaps as its hand shows them, then the message tapped away; level 1 again.
    std::string done = std::string(kPlayLevelOne) +
                       "settle\nlayout\n"
                       "swap 6 6 right\nsettle\nswap 5 4 right\nsettle\nswap 4 2 up\nsettle\n"
                       "touch 160 240\n"
                       "level 1\nlayout\n";
    scripttest::ScriptRun run = runHeadless(done);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 2u);
    EXPECT_TRUE(showsGuideHand(run.dumps[0]));
    EXPECT_FALSE(showsGuideHand(run.dumps[1]));

    // Left half way, the tutorial comes back.
    run = runHeadless(std::string(kPlayLevelOne) +
                      "settle\nswap 6 6 right\nsettle\nlevel 1\nlayout\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 1u);
    EXPECT_TRUE(showsGuideHand(run.dumps[0]));
}

TEST(Journey, TheBoardTakesASwapTwoSecondsAfterPlay) {
    scripttest::ScriptRun run = runHeadless(std::string("set gl 999\n") + kPlayLevelOne +
                                            "wait 1.9\nswap 6 6 right\nsettle\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 1u);
    EXPECT_EQ(run.dumps[0]["leftStep"], 19);
}

TEST(Journey, SharingAWonLevelPaysOnce) {
    std::string script = std::string("set gl 999\n") + kPlayLevelOne + "settle\n";
    for (int i = 0; i < 20; ++i) script += "put 4 4 1 2\nput 5 4 2 2\nswap 4 4 right\nsettle\n";
    script +=
        "wait 8\ndump\npress layerButtons 3\nwait 2\ndump\npress layerButtons 3\nwait 2\ndump\n";
    scripttest::ScriptRun run = runHeadless(script);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 3u);
    EXPECT_EQ(run.dumps[0]["dialogs"], json::array({"GameWinLayer"}));
    const int coins = run.dumps[0]["coins"];
    EXPECT_EQ(run.dumps[1]["coins"], coins + 3);
    EXPECT_EQ(run.dumps[2]["coins"], coins + 3);
}

TEST(Journey, TheTitleScreensWebsiteButtonAsksTheHost) {
    scripttest::ScriptRun run = runHeadless("press btnWeb\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("\"calling_method_name\":\"startWeb\""), std::string::npos);
}

#endif

}  // namespace
