// The level screen as laid out at the phone heights we design for, read through the runner's
// `layout` command: the board, the head-up panel and the booster bar stay apart and on the screen,
// every button is big enough for a finger and every text is big enough to read.
#include <gtest/gtest.h>

#include "layout_support.h"

namespace {

#ifdef BRISK_HEADLESS_EXE

using namespace layout;

class LevelLayoutTest : public ::testing::TestWithParam<Screen> {};

TEST_P(LevelLayoutTest, PanelsApartButtonsAndTextsBigEnough) {
    // A score level with boosters, a collection level with three targets, an ice level and a
    // level without boosters.
    for (int level : {7, 12, 6, 1}) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        std::string err;
        json j = lastJson("seed 5\nset gl 999\nlevel " + std::to_string(level) + "\nlayout\n",
                          GetParam().pixelsWide, GetParam().pixelsHigh, err);
        ASSERT_TRUE(j.is_object()) << err;
        Box screen{0, 0, j["screen"][0].get<double>(), j["screen"][1].get<double>()};
        EXPECT_NEAR(screen.w, 320, 0.01);
        EXPECT_NEAR(screen.h, GetParam().points(), 1);

        Box hud, bar, board;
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
                EXPECT_TRUE(hud.contains(b)) << what << " " << b << " sticks out of the panel";
            }
            if (under(n, "layerBottom")) {
                EXPECT_TRUE(bar.contains(b)) << what << " " << b << " sticks out of the bar";
            }
            if (n["kind"] == "Candy") {
                ++pieces;
                EXPECT_TRUE(board.contains(b)) << "a piece " << b << " outside the frame";
            }
            if (n.value("button", false)) {
                EXPECT_GE(std::min(b.w, b.h), 44 - 0.01) << what << " is too small to press";
            }
            if (n.contains("glyphHeight")) {
                EXPECT_GE(n["glyphHeight"].get<double>(), 8)
                    << what << " '" << n["text"].get<std::string>() << "'";
            }
        }
        EXPECT_GT(pieces, 40);
    }
}

// 320 x 480 and 320 x 568 phones, a 375 x 700 one (597 design points high) and 700 design points.
INSTANTIATE_TEST_SUITE_P(Heights, LevelLayoutTest,
                         ::testing::Values(Screen{640, 960}, Screen{640, 1136}, Screen{750, 1400},
                                           Screen{640, 1400}),
                         [](const testing::TestParamInfo<Screen>& info) {
                             return std::to_string(info.param.points()) + "pt";
                         });

#else
TEST(LevelLayoutTest, NotBuilt) {
    GTEST_SKIP() << "brisk-headless is not part of this build";
}
#endif

}  // namespace
