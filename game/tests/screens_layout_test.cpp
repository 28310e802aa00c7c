// The level map and the dialogs as laid out at the phone heights we design for, read through the
// runner's `layout` command: the bar's pills, the level items, the way between them and the page
// indicator stay apart; a dialog keeps its content on its panel without overlaps; every button is
// big enough for a finger and every text big enough to read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <tuple>
#include <vector>

#include "layout_support.h"

namespace {

#ifdef BRISK_HEADLESS_EXE

using namespace layout;

// A player on level 8 with some stars, three lives and a life on its way.
const char* kPlayer =
    "set gl 999\nset ml 8\nset level 8\nset life 3\nset lst 1797999900\n"
    "set score1 999999\nset score2 999999\nset score4 999999\n";

// A player on level 1 with three lives and a life on its way.
const char* kNewPlayer = "set gl 999\nset life 3\nset lst 1797999900\n";

// The day key of the runs' fixed clock (1798000000 s) in the local calendar: checked in today.
std::string checkedInTodayLine() {
    std::time_t t = 1798000000;
    std::tm local{};
    localtime_r(&t, &local);
    return "set checkin " +
           std::to_string(local.tm_year * 10000 + local.tm_mon * 100 + local.tm_mday) + "\n";
}
const std::string kCheckedInToday = checkedInTodayLine();

// The y of the first row of level items on a screen `points` high.
int firstRowY(int points) {
    return points - (35 + static_cast<int>(points / 2.0 - 140 - 30));
}

void expectFingersAndEyes(const json& node) {
    Box b = boxOf(node);
    if (node.value("button", false)) {
        EXPECT_GE(std::min(b.w, b.h), 44 - 0.01) << describe(node) << " is too small to press";
    }
    // A capital 8 points high is a 12-point text.
    if (node.contains("glyphHeight") && !node["text"].get<std::string>().empty()) {
        EXPECT_GE(node["glyphHeight"].get<double>(), 8)
            << describe(node) << " is too small to read";
    }
}

class ScreenLayoutTest : public ::testing::TestWithParam<Screen> {};

TEST_P(ScreenLayoutTest, MapBarItemsWayAndPageIndicatorApart) {
    std::string err;
    json j = lastJson(std::string(kPlayer) + "press lbStart\nlayout\n", GetParam().pixelsWide,
                      GetParam().pixelsHigh, err);
    ASSERT_TRUE(j.is_object()) << err;
    Box screen{0, 0, j["screen"][0].get<double>(), j["screen"][1].get<double>()};
    EXPECT_NEAR(screen.h, GetParam().points(), 1);

    std::vector<Box> pills, items, stones, dots;
    std::vector<json> bar;
    Box pagePill, caption;
    std::string captionText;
    for (const json& n : j["nodes"]) {
        Box b = boxOf(n);
        expectFingersAndEyes(n);
        std::string name = n["name"];
        if (name == "livesPill" || name == "coinsPill" || name == "starsPill") pills.push_back(b);
        if (under(n, "bar")) bar.push_back(n);
        bool onScreen = b.right() > 0 && b.x < screen.w;
        if (name == "levelPicture" && onScreen) items.push_back(b);
        if (name == "pathStone" && onScreen) stones.push_back(b);
        if (under(n, "pageDots")) dots.push_back(b);
        if (name == "pagePill") pagePill = b;
        if (name == "pageCaption") caption = b, captionText = n["text"];
    }
    ASSERT_EQ(pills.size(), 3u) << "lives, coins and stars";
    for (size_t a = 0; a < pills.size(); ++a) {
        EXPECT_TRUE(screen.contains(pills[a], 0)) << pills[a];
        for (size_t b = a + 1; b < pills.size(); ++b)
            EXPECT_TRUE(pills[a].apart(pills[b])) << pills[a] << " touches " << pills[b];
    }
    ASSERT_EQ(items.size(), 12u) << "one page of levels";
    for (const json& n : bar) {
        EXPECT_TRUE(screen.contains(boxOf(n), 0)) << describe(n) << " leaves the screen";
        for (const Box& item : items)
            EXPECT_TRUE(boxOf(n).apart(item)) << describe(n) << " covers a level at " << item;
    }

    // The way between levels never runs behind a level, and there is one on every page.
    EXPECT_GT(stones.size(), 20u);
    for (const Box& s : stones)
        for (const Box& item : items)
            EXPECT_GE(std::hypot(s.centreX() - item.centreX(), s.centreY() - item.centreY()),
                      item.w / 2)
                << "a stone at " << s << " under the level at " << item;

    // The page indicator: its own pill under the levels, every dot on it, the caption beside.
    ASSERT_GT(pagePill.w, 0);
    EXPECT_TRUE(screen.contains(pagePill, 0));
    EXPECT_EQ(dots.size(), 23u);
    for (const Box& d : dots) EXPECT_TRUE(pagePill.contains(d)) << "a dot at " << d;
    EXPECT_EQ(captionText, "Levels 1-12");
    EXPECT_TRUE(screen.contains(caption, 0));
    EXPECT_TRUE(caption.apart(pagePill));
    for (const Box& item : items) {
        EXPECT_TRUE(pagePill.apart(item)) << "the page indicator covers the level at " << item;
        EXPECT_TRUE(caption.apart(item));
    }
    for (const Box& s : stones) EXPECT_TRUE(pagePill.apart(s)) << "a stone at " << s;
}

TEST_P(ScreenLayoutTest, TitleScreenOnScreenAndApart) {
    std::string err;
    json j = lastJson("layout\n", GetParam().pixelsWide, GetParam().pixelsHigh, err);
    ASSERT_TRUE(j.is_object()) << err;
    Box screen{0, 0, j["screen"][0].get<double>(), j["screen"][1].get<double>()};
    std::vector<json> shown;
    for (const json& n : j["nodes"]) {
        expectFingersAndEyes(n);
        if (n["name"] == "" && n["path"] == "") continue;  // the background
        EXPECT_TRUE(screen.contains(boxOf(n), 0)) << describe(n) << " leaves the screen";
        shown.push_back(n);
    }
    // The logo, the menu entries and the bottom row do not overlap; a label lies on its entry.
    for (size_t a = 0; a < shown.size(); ++a)
        for (size_t b = a + 1; b < shown.size(); ++b) {
            bool label = shown[a]["kind"] == "LabelBMFont" || shown[b]["kind"] == "LabelBMFont";
            if (label) continue;
            EXPECT_TRUE(boxOf(shown[a]).apart(boxOf(shown[b])))
                << describe(shown[a]) << " overlaps " << describe(shown[b]);
        }
}

struct Dialog {
    const char* name;
    std::string script;  // ends on the open dialog; `firstRowY` is filled in at %d
};

void PrintTo(const Dialog& d, std::ostream* os) {
    *os << d.name;
}

std::string bigMoves(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += "put 4 4 1 2\nput 5 4 2 2\nswap 4 4 right\nsettle\n";
    return s;
}

// One move on level 18 (fruit) that matches three pieces of colour 6 and wins nothing.
const char* kSmallMove = "put 0 4 6 0\nput 1 4 6 0\nput 2 5 6 0\nswap 2 5 down\nsettle\n";

std::vector<Dialog> dialogs() {
    return {
        {"LevelStart", std::string(kPlayer) + "press lbStart\ntouch 160 %d\n"},
        {"Settings", std::string(kPlayer) + "press lbStart\npress nodeBottom 2\n"},
        {"About",
         std::string(kPlayer) + "press lbStart\npress nodeBottom 2\npress layerButtons 2\n"},
        {"Win", "set gl 999\nseed 3\nlevel 1\n" + bigMoves(20) + "wait 6\n"},
        {"Fail", "set gl 999\nseed 3\nlevel 1\nput 0 4 1 7 1\n" + bigMoves(1) + "wait 6\n"},
        {"Continue",
         std::string("set gl 999\nseed 3\nlevel 18\nmoves 1\n") + kSmallMove + "wait 3\n"},
        // A score level's and a one-fruit level's continue dialogs.
        {"ContinueScore",
         std::string("set gl 999\nseed 3\nlevel 7\nmoves 1\n") + kSmallMove + "wait 3\n"},
        {"ContinueOneFruit",
         std::string("set gl 999\nseed 3\nlevel 9\nmoves 1\n") + kSmallMove + "wait 3\n"},
        {"Quit", std::string("set gl 999\nseed 3\nlevel 18\n") + kSmallMove +
                     "back\npress layerButtons 1\nwait 0.5\n"},
        // The lives pill of the map's bar opens the buy-lives dialog; too few coins lead on.
        {"BuyLives",
         std::string(kPlayer) + "set coins 5\npress lbStart\ntouch 100 {bar}\nwait 0.3\n"},
        {"NoCoins",
         std::string(kPlayer) +
             "set coins 5\npress lbStart\ntouch 100 {bar}\npress layerButtons 2\nwait 0.3\n"},
        {"DailyTasks", std::string(kPlayer) + "set coins 5\npress lbStart\ntouch 100 {bar}\n"
                                              "press layerButtons 2\npress btnConfirm\nwait 0.3\n"},
        // Checked in today, and a new player without the share and rate tasks.
        {"DailyTasksClaimed", std::string(kPlayer) + kCheckedInToday +
                                  "set coins 5\npress lbStart\ntouch 100 {bar}\n"
                                  "press layerButtons 2\npress btnConfirm\nwait 0.3\n"},
        {"DailyTasksNewPlayer", std::string(kNewPlayer) +
                                    "set coins 5\npress lbStart\ntouch 100 {bar}\n"
                                    "press layerButtons 2\npress btnConfirm\nwait 0.3\n"},
    };
}

class DialogLayoutTest : public ::testing::TestWithParam<std::tuple<Screen, Dialog>> {};

TEST_P(DialogLayoutTest, ContentOnThePanelApartAndBigEnough) {
    const auto& [screenSize, dialog] = GetParam();
    char script[4096];
    std::snprintf(script, sizeof script, dialog.script.c_str(), firstRowY(screenSize.points()));
    // {bar}: the height of the map's top bar.
    std::string text = script;
    for (size_t at; (at = text.find("{bar}")) != std::string::npos;)
        text.replace(at, 5, std::to_string(screenSize.points() - 30));
    std::string err;
    json j = lastJson(text + "layout\n", screenSize.pixelsWide, screenSize.pixelsHigh, err);
    ASSERT_TRUE(j.is_object()) << err;
    Box screen{0, 0, j["screen"][0].get<double>(), j["screen"][1].get<double>()};

    // The dialog is what is drawn after its dimming layer; its panel comes first.
    const json& nodes = j["nodes"];
    size_t dim = nodes.size();
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i]["kind"] == "LayerColor" && boxOf(nodes[i]).contains(screen)) dim = i;
    ASSERT_LT(dim, nodes.size()) << "no dialog is open";
    size_t at = dim + 1;
    while (at < nodes.size() && nodes[at]["name"] != "panel") ++at;
    ASSERT_LT(at, nodes.size()) << "the dialog has no panel";
    Box panel = boxOf(nodes[at]);
    EXPECT_TRUE(screen.contains(panel, 0)) << "panel " << panel;

    std::vector<json> texts, buttons;
    for (size_t i = at + 1; i < nodes.size(); ++i) {
        const json& n = nodes[i];
        if (n["kind"] == "ParticleSystem") continue;
        Box b = boxOf(n);
        expectFingersAndEyes(n);
        EXPECT_TRUE(screen.contains(b, 0)) << describe(n) << " " << b << " leaves the screen";
        bool corner =
            n.value("button", false) && !b.apart(panel);  // a close button may sit on the rim
        EXPECT_TRUE(panel.contains(b) || corner) << describe(n) << " " << b << " is off the panel";
        if (n.contains("text") && !n["text"].get<std::string>().empty() &&
            !n.value("button", false))
            texts.push_back(n);
        if (n.value("button", false)) buttons.push_back(n);
    }
    EXPECT_FALSE(buttons.empty());
    auto apart = [](const std::vector<json>& a, const std::vector<json>& b, bool same) {
        for (size_t x = 0; x < a.size(); ++x)
            for (size_t y = same ? x + 1 : 0; y < b.size(); ++y)
                EXPECT_TRUE(boxOf(a[x]).apart(boxOf(b[y])))
                    << describe(a[x]) << " " << boxOf(a[x]) << " overlaps " << describe(b[y]) << " "
                    << boxOf(b[y]);
    };
    apart(texts, texts, true);
    apart(buttons, buttons, true);
    apart(texts, buttons, false);
}

// What a player judges the dialogs by, read from what they show.
TEST(DialogContentTest, TheDialogsShowWhatTheyPromise) {
    auto texts = [](const json& layout) {
        std::vector<std::string> out;
        for (const json& n : layout["nodes"])
            if (n.contains("text")) out.push_back(n["text"]);
        return out;
    };
    auto has = [](const std::vector<std::string>& all, const std::string& text) {
        return std::find(all.begin(), all.end(), text) != all.end();
    };
    auto run = [](const std::string& script) {
        std::string err;
        json j = lastJson(script + "layout\n", 640, 1136, err);
        EXPECT_TRUE(j.is_object()) << err;
        return j;
    };
    const std::string dailyTasks =
        "set coins 5\npress lbStart\ntouch 100 538\npress layerButtons 2\npress btnConfirm\nwait "
        "0.3\n";

    {
        SCOPED_TRACE("level start: the moves, the best score and a Play title to read");
        json j = run(std::string(kPlayer) + "press lbStart\ntouch 160 " +
                     std::to_string(firstRowY(568)) + "\n");
        std::vector<std::string> all = texts(j);
        EXPECT_TRUE(has(all, "Best: 999999"));
        EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                                [](const std::string& t) { return t.rfind("Moves: ", 0) == 0; }));
        for (const json& n : j["nodes"])
            if (n.value("text", "") == "Play") {
                EXPECT_GE(n["glyphHeight"].get<double>(), 14);
            }
    }
    for (bool claimed : {false, true}) {
        SCOPED_TRACE(claimed ? "daily tasks, checked in today"
                             : "daily tasks, not checked in today");
        json j = run(std::string(kPlayer) + (claimed ? kCheckedInToday : "") + dailyTasks);
        int cards = 0, ticks = 0, rewards = 0;
        for (const json& n : j["nodes"]) {
            if (!under(n, "calendar")) continue;
            cards += n["name"] == "dayCard";
            ticks += n.value("frame", "") == "images/goal_tick.png";
            rewards += n.value("text", "") == "+25";
        }
        EXPECT_EQ(cards, 7) << "a week of days";
        EXPECT_EQ(ticks, claimed ? 1 : 0);
        EXPECT_EQ(rewards, claimed ? 6 : 7);
        std::vector<std::string> all = texts(j);
        EXPECT_TRUE(has(all, "Today"));
        EXPECT_EQ(has(all, "Claimed"), claimed);
    }
    {
        SCOPED_TRACE("out of moves on a level that asks for one kind of fruit");
        json j =
            run(std::string("set gl 999\nseed 3\nlevel 9\nmoves 1\n") + kSmallMove + "wait 3\n");
        int fruitCounts = 0;
        for (const json& n : j["nodes"])
            fruitCounts += under(n, "layerTargetFruit") && n.contains("text");
        EXPECT_EQ(fruitCounts, 1);
    }
    for (int stored : {1000, 0}) {
        SCOPED_TRACE(stored ? "a win over a stored best" : "a first win");
        json j = run("set gl 999\nset score1 " + std::to_string(stored) + "\nseed 3\nlevel 1\n" +
                     bigMoves(20) + "wait 6\n");
        EXPECT_EQ(has(texts(j), "New best!"), stored > 0);
    }
}

const Screen kScreens[] = {{640, 960}, {640, 1136}, {750, 1400}};

std::string screenName(const Screen& s) {
    return std::to_string(s.points()) + "pt";
}

// 320 x 480 and 320 x 568 phones and a 375 x 700 one (597 design points high).
INSTANTIATE_TEST_SUITE_P(Heights, ScreenLayoutTest, ::testing::ValuesIn(kScreens),
                         [](const testing::TestParamInfo<Screen>& info) {
                             return screenName(info.param);
                         });

INSTANTIATE_TEST_SUITE_P(Heights, DialogLayoutTest,
                         ::testing::Combine(::testing::ValuesIn(kScreens),
                                            ::testing::ValuesIn(dialogs())),
                         [](const testing::TestParamInfo<std::tuple<Screen, Dialog>>& info) {
                             return std::string(std::get<1>(info.param).name) + "_" +
                                    screenName(std::get<0>(info.param));
                         });

#else
TEST(ScreensLayoutTest, NotBuilt) {
    GTEST_SKIP() << "brisk-headless is not part of this build";
}
#endif

}  // namespace
