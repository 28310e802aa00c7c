// Whole journeys through the screens, driven through brisk-headless as a finger would: title,
// map, a level's start popup, the level played to a win, its dialog, the next level or the map
// and the next level's popup; and a loss back to the map.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

#ifdef BRISK_HEADLESS_EXE

namespace fs = std::filesystem;
using nlohmann::json;

struct Journey {
    int status = -1;
    std::vector<json> dumps;
    std::string err;
};

Journey play(const std::string& script) {
    const brisk::testing::TempDir dir("brisk-journey-");
    std::ofstream(dir / "script.txt") << script;
    std::string cmd = std::string("'") + BRISK_HEADLESS_EXE + "' --script '" +
                      (dir / "script.txt").string() + "' >'" + (dir / "out.txt").string() +
                      "' 2>'" + (dir / "err.txt").string() + "'";
    Journey j;
    int raw = std::system(cmd.c_str());
    j.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream out(dir / "out.txt");
    for (std::string line; std::getline(out, line);)
        if (!line.empty() && line.front() == '{')
            j.dumps.push_back(json::parse(line, nullptr, false));
    std::ifstream err(dir / "err.txt");
    std::stringstream e;
    e << err.rdbuf();
    j.err = e.str();
    return j;
}

// One move that scores a lot: two colour bombs swapped into each other clear the board.
std::string bigMove() {
    return "put 4 4 1 2\nput 5 4 2 2\nswap 4 4 right\nsettle\n";
}

// Title -> map -> level 1's start popup (the first item of the first page on a 568-point
// screen) -> Play.
const char* kToLevelOne =
    "set gl 999\n"
    "dump\n"
    "press lbStart\n"
    "dump\n"
    "touch 70 419\n"
    "press layerButtons 1\n"
    "settle\n"
    "dump\n";

TEST(ScreenJourney, WinLeadsToTheNextLevel) {
    std::string script = kToLevelOne;
    for (int i = 0; i < 20; ++i) script += bigMove();  // level 1 has 20 moves
    script += "wait 6\ndump\npress layerButtons 1\nsettle\ndump\n";
    Journey j = play(script);
    ASSERT_EQ(j.status, 0) << j.err;
    ASSERT_EQ(j.dumps.size(), 5u);
    EXPECT_EQ(j.dumps[0]["scene"], "MainScene");
    EXPECT_EQ(j.dumps[1]["scene"], "LevelLayer");
    EXPECT_EQ(j.dumps[2]["scene"], "GameScene");
    EXPECT_EQ(j.dumps[2]["currentLevel"], 1);
    EXPECT_EQ(j.dumps[3]["dialogs"], json::array({"GameWinLayer"}));
    EXPECT_EQ(j.dumps[3]["maxLevel"], 2);
    EXPECT_EQ(j.dumps[3]["lives"], 5);  // the life of the newest level came back
    EXPECT_EQ(j.dumps[4]["scene"], "GameScene");
    EXPECT_EQ(j.dumps[4]["currentLevel"], 2);
    EXPECT_EQ(j.dumps[4]["dialogs"], json::array());
    EXPECT_EQ(j.dumps[4]["leftStep"], 20);
}

TEST(ScreenJourney, AfterTheWinTheMapOpensLevelTwosStartPopup) {
    std::string script = kToLevelOne;
    for (int i = 0; i < 20; ++i) script += bigMove();
    // The win dialog's map button, then level 2 (the second item of the first page).
    script +=
        "wait 6\npress layerButtons 0\ndump\ntouch 160 419\ndump\npress layerButtons "
        "1\nsettle\ndump\n";
    Journey j = play(script);
    ASSERT_EQ(j.status, 0) << j.err;
    ASSERT_EQ(j.dumps.size(), 6u);
    EXPECT_EQ(j.dumps[3]["scene"], "LevelLayer");
    EXPECT_EQ(j.dumps[3]["dialogs"], json::array());
    EXPECT_EQ(j.dumps[4]["scene"], "LevelLayer");
    EXPECT_EQ(j.dumps[4]["dialogs"], json::array({"LevelDetailLayer"}));
    EXPECT_EQ(j.dumps[4]["currentLevel"], 2);
    EXPECT_EQ(j.dumps[5]["scene"], "GameScene");
    EXPECT_EQ(j.dumps[5]["currentLevel"], 2);
    EXPECT_EQ(j.dumps[5]["dialogs"], json::array());
    EXPECT_EQ(j.dumps[5]["lives"], 5) << "the life goes at the first swap, not at the start";
}

TEST(ScreenJourney, LossLeadsToTheMapWithOneLifeLess) {
    // A countdown bomb about to go off loses the level after one move.
    std::string script = std::string(kToLevelOne) + "put 0 4 1 7 1\n" + bigMove() +
                         "wait 6\ndump\npress layerButtons 0\ndump\n";
    Journey j = play(script);
    ASSERT_EQ(j.status, 0) << j.err;
    ASSERT_EQ(j.dumps.size(), 5u);
    EXPECT_EQ(j.dumps[3]["dialogs"], json::array({"GameFailLayer"}));
    EXPECT_EQ(j.dumps[4]["scene"], "LevelLayer");
    EXPECT_EQ(j.dumps[4]["dialogs"], json::array());
    EXPECT_EQ(j.dumps[4]["lives"], 4);
    EXPECT_EQ(j.dumps[4]["maxLevel"], 1);
}

TEST(ScreenJourney, PressingWhatIsNotThereStopsTheRun) {
    Journey j = play("press lbNothing\ndump\n");
    EXPECT_EQ(j.status, 1);
    EXPECT_NE(j.err.find("line 1: no member 'lbNothing' on MainScene"), std::string::npos) << j.err;
    EXPECT_TRUE(j.dumps.empty());
    j = play("press lbStart\npress layerButtons 99\n");
    EXPECT_EQ(j.status, 1);
    EXPECT_NE(j.err.find("line 2: member 'layerButtons' of LevelLayer has no child with tag 99"),
              std::string::npos)
        << j.err;
}

TEST(ScreenJourney, BackWalksOutOfTheGame) {
    // Map -> title -> the game ends, and with it the run (the last dump never comes).
    Journey j = play("press lbStart\nback\ndump\nback\ndump\n");
    ASSERT_EQ(j.status, 0) << j.err;
    ASSERT_EQ(j.dumps.size(), 1u);
    EXPECT_EQ(j.dumps[0]["scene"], "MainScene");
}

TEST(ScreenJourney, BackInALevelOpensTheSettingsOnceAndThenClosesThem) {
    Journey j = play(std::string(kToLevelOne) +
                     "back\nsettle\ndump\nback\nsettle\ndump\nback\nback\nsettle\ndump\n");
    ASSERT_EQ(j.status, 0) << j.err;
    ASSERT_EQ(j.dumps.size(), 6u);
    EXPECT_EQ(j.dumps[3]["dialogs"], json::array({"GameSetting"}));
    EXPECT_EQ(j.dumps[4]["dialogs"], json::array());
    EXPECT_EQ(j.dumps[5]["dialogs"], json::array());
    EXPECT_EQ(j.dumps[5]["scene"], "GameScene");
}

TEST(ScreenJourney, DragTurnsTheMapPage) {
    // The map opens on the page of the current level (13: the second page, locked); a swipe to
    // the right brings back the first page, whose first item is level 1.
    const std::string start = "set gl 999\nset level 13\npress lbStart\n";
    Journey stay = play(start + "touch 70 419\ndump\n");
    Journey swipe = play(start + "drag 100 300 250 300 0.2\nwait 0.5\ntouch 70 419\ndump\n");
    ASSERT_EQ(stay.status, 0) << stay.err;
    ASSERT_EQ(swipe.status, 0) << swipe.err;
    ASSERT_EQ(stay.dumps.size(), 1u);
    ASSERT_EQ(swipe.dumps.size(), 1u);
    EXPECT_EQ(stay.dumps[0]["dialogs"], json::array());
    EXPECT_EQ(swipe.dumps[0]["dialogs"], json::array({"LevelDetailLayer"}));
    EXPECT_EQ(swipe.dumps[0]["currentLevel"], 1);
}

#else
TEST(ScreenJourney, NotBuilt) {
    GTEST_SKIP() << "brisk-headless is not part of this build";
}
#endif

}  // namespace
