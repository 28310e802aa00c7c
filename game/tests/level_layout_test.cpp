// The level screen as laid out at the phone heights we design for, read through the runner's
// `layout` command: the board, the head-up panel and the booster bar stay apart and on the screen,
// every button is big enough for a finger and every text is big enough to read.
#include <gtest/gtest.h>

#include "layout_support.h"

namespace {

#ifdef BRISK_HEADLESS_EXE

using namespace layout;

// The tests here bring the game to a state with a script, run it in the headless runner at a given
// frame size and check the rectangles of the nodes it lists. Rectangles are in design points, 320
// to the screen's width, whatever the pixel size. The parameter is the frame size.
class LevelLayoutTest : public ::testing::TestWithParam<Screen> {};

// Each round puts down the two pieces it is about to swap, so it doesn't depend on what the round
// before left in those cells. Settling lets the board come to rest before the next round.
std::string bigMoves(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += "put 4 4 1 2\nput 5 4 2 2\nswap 4 4 right\nsettle\n";
    return s;
}

TEST_P(LevelLayoutTest, PanelsApartButtonsAndTextsBigEnough) {
    struct Case {
        const char* what;
        std::string script;
    };
    const Case cases[] = {
        {"a score level with boosters", "level 7\n"},
        {"a fruit level", "level 12\n"},
        {"an ice level", "level 6\n"},
        {"a timed level", "level 99\n"},
        {"a level without boosters", "level 1\n"},
        {"a score goal reached", "level 1\nmoves 40\n" + bigMoves(10)},
        {"an armed hammer", "set prop_intro_1003 true\nlevel 7\npress layerBottom 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string err;
        // The fixed seed gives each run the same board, so a failure can be repeated. The last
        // JSON line is the layout, as that command ends the script.
        json j = lastJson("seed 5\nset gl 999\n" + c.script + "layout\n", GetParam().pixelsWide,
                          GetParam().pixelsHigh, err);
        ASSERT_TRUE(j.is_object()) << err;
        Box screen{0, 0, j["screen"][0].get<double>(), j["screen"][1].get<double>()};
        EXPECT_NEAR(screen.w, 320, 0.01);
        // One point of tolerance, because points() divides whole numbers: 1400 * 320 / 750 is
        // 597.33 and comes out as 597.
        EXPECT_NEAR(screen.h, GetParam().points(), 1);

        Box hud, bar, board;
        // One bit for each panel, so 7 means that all three were listed. A missing bar gives 5,
        // and the test stops before it compares an empty box.
        int found = 0;
        for (const json& n : j["nodes"]) {
            if (n["name"] == "hudPanel") hud = boxOf(n), found |= 1;
            if (n["name"] == "barPanel") bar = boxOf(n), found |= 2;
            if (n["name"] == "boardFrame") board = boxOf(n), found |= 4;
        }
        ASSERT_EQ(found, 7)
            << "the head-up panel, the booster bar and the board frame are all shown";
        for (const Box& b : {hud, bar, board})
            EXPECT_TRUE(screen.contains(b, 0)) << b << " leaves the screen";
        EXPECT_TRUE(hud.apart(board)) << "head-up panel " << hud << " touches the board " << board;
        EXPECT_TRUE(bar.apart(board)) << "booster bar " << bar << " touches the board " << board;
        EXPECT_TRUE(hud.apart(bar));
        EXPECT_GT(board.w, 290) << "the board uses the screen's width";

        int pieces = 0;
        for (const json& n : j["nodes"]) {
            std::string what = n["kind"].get<std::string>() + " '" + n["name"].get<std::string>() +
                               "' at " + n["path"].get<std::string>();
            Box b = boxOf(n);
            if (under(n, "hud")) {
                // Half a point of slack is allowed here, unlike the panels themselves, which must
                // lie on the screen with none.
                EXPECT_TRUE(hud.contains(b)) << what << " " << b << " sticks out of the panel";
            }
            if (under(n, "layerBottom")) {
                EXPECT_TRUE(bar.contains(b)) << what << " " << b << " sticks out of the bar";
            }
            if (n["kind"] == "Candy") {
                ++pieces;
                EXPECT_TRUE(board.contains(b)) << "a piece " << b << " outside the frame";
            }
            // A node without the key counts as no button. The shorter side must reach 44 points,
            // less a hundredth for rounding.
            if (n.value("button", false)) {
                EXPECT_GE(std::min(b.w, b.h), 44 - 0.01) << what << " is too small to press";
            }
            if (n.contains("glyphHeight")) {
                EXPECT_GE(n["glyphHeight"].get<double>(), 8)
                    << what << " '" << n["text"].get<std::string>() << "'";
            }
        }
        // Without this, a layout that listed no pieces would pass the frame check above.
        EXPECT_GT(pieces, 40);
        for (const std::string& fault : coveredTexts(j["nodes"], "hud")) ADD_FAILURE() << fault;
    }
}

// On a phone whose status bar, notch or gesture bar covers part of the screen, the bars of every
// screen stay clear of those insets, and the level's board stays between its panels.
TEST(LevelLayoutInsetsTest, BarsStayClearOfTheInsets) {
    struct Case {
        Screen screen;
        int top, bottom;
    };
    const Case cases[] = {{{1080, 2340}, 44, 34}, {{640, 1136}, 24, 0}, {{640, 960}, 20, 10}};
    const char* screens[] = {"", "set ml 8\nset level 8\npress lbStart\n", "seed 5\nlevel 7\n"};
    // Root names from different screens. A screen need not have all of them, and each node at or
    // below one of them is checked.
    const char* bars[] = {"bar", "nodeBottom", "hud", "layerBottom"};
    for (const Case& c : cases) {
        for (const char* screen : screens) {
            SCOPED_TRACE(testing::Message()
                         << c.screen.pixelsWide << "x" << c.screen.pixelsHigh << " insets " << c.top
                         << "," << c.bottom << " " << screen);
            std::string err;
            json j = lastJson(std::string("set gl 999\n") + screen + "layout\n",
                              c.screen.pixelsWide, c.screen.pixelsHigh, err,
                              "--insets " + std::to_string(c.top) + "," + std::to_string(c.bottom));
            ASSERT_TRUE(j.is_object()) << err;
            double height = j["screen"][1].get<double>();
            // The insets are in design points and y grows upwards, so the bottom inset is where
            // the box starts. On a screen about 693 points high with insets 44 and 34, it runs
            // from 34 to 649.
            Box safe{0, static_cast<double>(c.bottom), 320, height - c.top - c.bottom};
            Box hud, bar, board;
            int barNodes = 0;
            for (const json& n : j["nodes"]) {
                if (n["name"] == "hudPanel") hud = boxOf(n);
                if (n["name"] == "barPanel") bar = boxOf(n);
                if (n["name"] == "boardFrame") board = boxOf(n);
                for (const char* b : bars)
                    if (under(n, b)) {
                        ++barNodes;
                        EXPECT_TRUE(safe.contains(boxOf(n), 0))
                            << describe(n) << " " << boxOf(n) << " under an inset";
                    }
            }
            // Keeps the check from passing on a screen where none of the names matched.
            EXPECT_GT(barNodes, 0);
            // Outside the level no board frame is listed and the box keeps its zero width, so
            // there is nothing to compare.
            if (board.w > 0) {
                EXPECT_TRUE(hud.apart(board)) << hud << " " << board;
                EXPECT_TRUE(bar.apart(board)) << bar << " " << board;
            }
        }
    }
}

// Every level of the catalogue, as it opens: the star markers stay apart and on the bar whatever
// the thresholds, no text of the panel is covered, only the fruit a level asks for is shown and no
// goal starts out ticked.
TEST(LevelLayoutCatalogueTest, EveryLevelsPanelReadsAtItsStart) {
    // One run opens the whole catalogue, and each level prints two lines, first its dump and then
    // its layout.
    std::string script = "set gl 999\n";
    for (int level = 1; level <= 270; ++level)
        script += "level " + std::to_string(level) + "\ndump\nlayout\n";
    std::string err;
    std::vector<json> lines = allJson(script, 640, 1136, err);
    // 270 levels at two lines each. A failed run returns no lines, so this has to stop the test
    // before the indexing below.
    ASSERT_EQ(lines.size(), 540u) << err;
    for (int level = 1; level <= 270; ++level) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        // Level 3, for example, has its dump at index 4 and its layout at 5.
        const json& dump = lines[2 * (level - 1)];
        const json& nodes = lines[2 * (level - 1) + 1]["nodes"];
        std::vector<Box> markers;
        Box bar;
        int fruitCounts = 0, ticks = 0;
        for (const json& n : nodes) {
            // The exact path takes the markers alone, where under() would also take anything
            // deeper.
            if (n["path"] == "hud/layerStars") markers.push_back(boxOf(n));
            if (n.value("frame", "") == "images/progress_bg.png") bar = boxOf(n);
            if (under(n, "hud/layerTargetFruit") && n.contains("text")) ++fruitCounts;
            if (n["name"] == "goalTick") ++ticks;
        }
        ASSERT_EQ(markers.size(), 3u);
        for (size_t a = 0; a < 3; ++a) {
            // Only a marker's centre has to lie on the bar, so one at either end may overhang by
            // half its width.
            EXPECT_GE(markers[a].centreX(), bar.x) << markers[a] << " left of the bar " << bar;
            EXPECT_LE(markers[a].centreX(), bar.right())
                << markers[a] << " right of the bar " << bar;
            for (size_t b = a + 1; b < 3; ++b)
                EXPECT_TRUE(markers[a].apart(markers[b]))
                    << markers[a] << " touches " << markers[b];
        }
        for (const std::string& fault : coveredTexts(nodes, "hud")) ADD_FAILURE() << fault;
        int askedFruit = 0;
        // A fruit with nothing left to collect isn't asked for, so only counts above 0 are
        // expected to have a text on the panel.
        for (const json& left : dump["leftFruit"]) askedFruit += left.get<int>() > 0 ? 1 : 0;
        EXPECT_EQ(fruitCounts, askedFruit) << "fruit counts shown";
        EXPECT_EQ(ticks, 0) << "a goal ticked before the first move";
    }
}

// The result banner of a win lights as many stars as the panel's markers, the stars earned; a
// loss shows none.
TEST(LevelLayoutRibbonTest, TheWinRibbonLightsTheStarsEarned) {
    struct Case {
        const char* what;
        std::string moves;
        bool won;
    };
    const Case cases[] = {
        {"a narrow win", bigMoves(6), true},
        {"a big win", bigMoves(20), true},
        {"a loss", bigMoves(1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string err;
        // The last move ends the level; the banner is down after its first second.
        std::string script =
            "set gl 999\nseed 3\nlevel 1\nmoves 30\n" + c.moves + "moves 1\n" + bigMoves(1);
        std::vector<json> lines;
        // The banner's moment isn't known beforehand, so the whole script is run again with a wait
        // one second longer, up to eight, until a layout lists it. The seed makes each run the
        // same game.
        for (int wait = 1; wait <= 8 && lines.empty(); ++wait) {
            std::vector<json> got = allJson(
                script + "settle\nwait " + std::to_string(wait) + "\nlayout\n", 640, 1136, err);
            ASSERT_FALSE(got.empty()) << err;
            // Keeping the lines is also what ends the outer loop.
            for (const json& n : got.back()["nodes"])
                if (n["name"] == "resultBanner") lines = got;
        }
        ASSERT_FALSE(lines.empty()) << "no result banner";
        int lit = 0, shown = 0, markersLit = 0;
        for (const json& n : lines.back()["nodes"]) {
            if (n["name"] == "ribbonStar") {
                ++shown;
                lit += n.value("frame", "") == "images/dxx2.png" ? 1 : 0;
            }
            // The panel's lit markers are the measure for the banner, so no number of stars is
            // written into the test.
            if (n["path"] == "hud/layerStars" && n.value("frame", "") == "images/star_marker.png")
                ++markersLit;
        }
        EXPECT_EQ(shown, c.won ? 3 : 0);
        EXPECT_EQ(lit, c.won ? markersLit : 0);
        if (c.won) {
            // Otherwise a win with no star lit on either the banner or the panel would pass as
            // equal.
            EXPECT_GE(lit, 1);
        }
    }
}

// 320 x 480 and 320 x 568 phones, a 375 x 700 one (597 design points high) and 700 design points.
INSTANTIATE_TEST_SUITE_P(Heights, LevelLayoutTest,
                         ::testing::Values(Screen{640, 960}, Screen{640, 1136}, Screen{750, 1400},
                                           Screen{640, 1400}),
                         [](const testing::TestParamInfo<Screen>& info) {
                             // Names the cases 480pt, 568pt, 597pt and 700pt. The test library
                             // needs them to be unique, so another size of the same height in
                             // points would clash.
                             return std::to_string(info.param.points()) + "pt";
                         });

#else
// Shows up as skipped where the runner isn't built, instead of the layout tests silently vanishing
// from the list.
TEST(LevelLayoutTest, NotBuilt) {
    GTEST_SKIP() << "brisk-headless is not part of this build";
}
#endif

}  // namespace
