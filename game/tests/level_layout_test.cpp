// The level screen as laid out at the phone heights we design for, read through the runner's
// `layout` command: the board, the head-up panel and the booster bar stay apart and on the screen,
// every button is big enough for a finger and every text is big enough to read.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

#ifdef BRISK_HEADLESS_EXE

namespace fs = std::filesystem;
using json = nlohmann::json;

// Runs the script at a frame of w x h pixels and returns its last JSON line (null on failure).
json lastJson(const std::string& script, int w, int h, std::string& err) {
    fs::path dir = fs::temp_directory_path() / ("brisk-layout-" + std::to_string(::getpid()) + "-" +
                                                std::to_string(w) + "x" + std::to_string(h));
    fs::create_directories(dir);
    std::ofstream(dir / "script.txt") << script;
    std::string cmd = std::string("'") + BRISK_HEADLESS_EXE + "' --size " + std::to_string(w) +
                      "x" + std::to_string(h) + " --script '" + (dir / "script.txt").string() +
                      "' >'" + (dir / "out.txt").string() + "' 2>'" + (dir / "err.txt").string() +
                      "'";
    int raw = std::system(cmd.c_str());
    std::ifstream out(dir / "out.txt"), errs(dir / "err.txt");
    std::stringstream e;
    e << errs.rdbuf();
    err = e.str();
    json last;
    for (std::string line; std::getline(out, line);)
        if (!line.empty() && line.front() == '{') last = json::parse(line, nullptr, false);
    fs::remove_all(dir);
    return WIFEXITED(raw) && WEXITSTATUS(raw) == 0 ? last : json();
}

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    double right() const { return x + w; }
    double top() const { return y + h; }
    bool contains(const Box& o, double slack = 0.5) const {
        return o.x >= x - slack && o.y >= y - slack && o.right() <= right() + slack &&
               o.top() <= top() + slack;
    }
    bool apart(const Box& o) const {
        return right() <= o.x || o.right() <= x || top() <= o.y || o.top() <= y;
    }
};

Box boxOf(const json& node) {
    const json& r = node["rect"];
    return {r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>()};
}

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "[" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << "]";
}

bool under(const json& node, const std::string& root) {
    std::string path = node["path"];
    return path == root || path.rfind(root + "/", 0) == 0;
}

struct Screen {
    int pixelsWide, pixelsHigh;
    int points() const { return pixelsHigh * 320 / pixelsWide; }  // the design is 320 points wide
};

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
