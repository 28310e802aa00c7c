// The level catalogue: list splitting and number reading, the records built from level elements,
// refusal of malformed levels with a clear report, and loading through the file search.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/string_utils.h"
#include "data/candy_game_data.h"
#include "data/level_catalogue.h"
#include "engine/base/log.h"
#include "engine/io/file_utils.h"

namespace {

using Pieces = std::vector<std::string>;

// Committed fixtures next to this file.
const std::string kFixtures = (std::filesystem::path(__FILE__).parent_path() / "fixtures").string();

// A separator closes the piece before it, and a last piece is added only if text remains. So "a,"
// gives one piece and "," gives one empty piece, while ",a" and "a,,b" keep their empty ones.
// Empty text gives no pieces at all, and spaces are left for the number reader to skip.
TEST(SplitString, PiecesInOrder) {
    struct Case {
        const char* text;
        Pieces pieces;
    };
    const Case cases[] = {
        {"", {}},
        {"0", {"0"}},
        {"2,3,15", {"2", "3", "15"}},
        {"a,", {"a"}},
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {",", {""}},
        {",,", {"", ""}},
        {" 1 , 2 ", {" 1 ", " 2 "}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(base::splitString(c.text, ','), c.pieces) << "'" << c.text << "'";
}

// Reading skips leading white space, takes one optional sign and then decimal digits up to the
// first other character. Without a digit there the result is 0, so "- 4" and "abc" both read 0,
// and "0x10" stops at the x. Numbers too large for an int stop at the nearest limit instead of
// wrapping.
TEST(ParseIntLikeAtoi, ReadsLeadingNumber) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"25", 25},
        {"  25  ", 25},
        {"\n\t7", 7},
        {"25abc", 25},
        {"abc", 0},
        {"", 0},
        {"-3", -3},
        {"+4", 4},
        {"- 4", 0},
        {"1.9", 1},
        {"0x10", 0},
        {"007", 7},
        {"2147483647", 2147483647},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(base::parseIntLikeAtoi(c.text), c.value) << "'" << c.text << "'";
}

// Builds one level element; a null field leaves the element out.
struct Fields {
    // The defaults together form a valid level, so a case changes only the fields it is about.
    const char* stageid = "12";
    const char* move = "25";
    const char* onestar = "3000";
    const char* twostar = "6000";
    const char* threestar = "9000";
    const char* passtype = "5";
    const char* fruit = "0,0";
    // The first number announces the targets, then come pairs of code and amount: here two
    // targets, code 3 with amount 15 and code 8 with amount 2.
    const char* candy = "2,3,15,8,2";
    const char* candynum = "5";
};

// Values go into the XML unescaped, which lets a case pass a character reference such as &#44;
// through to the parser.
std::string levelXml(const Fields& f) {
    std::string xml = "<stage>";
    auto add = [&](const char* name, const char* value) {
        // Null and "" differ: null writes no element, "" writes an empty one, and the two are
        // reported differently.
        if (value) xml += std::string("<") + name + ">" + value + "</" + name + ">";
    };
    add("stageid", f.stageid);
    add("move", f.move);
    add("onestar", f.onestar);
    add("twostar", f.twostar);
    add("threestar", f.threestar);
    add("passtype", f.passtype);
    add("fruit", f.fruit);
    add("candy", f.candy);
    add("candynum", f.candynum);
    return xml + "</stage>";
}

std::vector<std::unique_ptr<data::LevelItem>> parse(const std::vector<Fields>& levels) {
    std::string xml = "<stages>\n";
    for (const Fields& f : levels) xml += levelXml(f) + "\n";
    return data::parseLevelCatalogue(xml + "</stages>\n", "stage.xml");
}

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Keeps only lines of Error priority, so warnings or notes do not disturb the counts of
        // errors. The lambda captures this fixture, which is why TearDown must remove it.
        engine::setLogSink(
            [this](engine::LogPriority p, const std::string&, const std::string& line) {
                if (p == engine::LogPriority::Error) errors_.push_back(line);
            });
    }
    void TearDown() override { engine::setLogSink({}); }
    std::vector<std::string> errors_;
};

TEST_F(CatalogueTest, ExampleLevelRecord) {
    auto levels = parse({Fields{}});
    ASSERT_EQ(levels.size(), 1u);
    const data::LevelItem& l = *levels[0];
    EXPECT_TRUE(l.valid);
    EXPECT_EQ(l.stageid, 12);
    EXPECT_EQ(l.move, 25);
    EXPECT_EQ(l.onestar, 3000);
    EXPECT_EQ(l.twostar, 6000);
    EXPECT_EQ(l.threestar, 9000);
    EXPECT_EQ(l.stageType, 5);
    EXPECT_EQ(l.candynum, 5);
    EXPECT_EQ(l.targetCount, 2);
    // Codes and amounts sit in two parallel arrays of four slots; slots beyond targetCount read 0.
    EXPECT_EQ((std::vector<int>(l.targetCode, l.targetCode + 4)), (std::vector<int>{3, 8, 0, 0}));
    EXPECT_EQ((std::vector<int>(l.targetAmount, l.targetAmount + 4)),
              (std::vector<int>{15, 2, 0, 0}));
    EXPECT_TRUE(errors_.empty());
}

TEST_F(CatalogueTest, ListsAndNumbers) {
    struct Case {
        const char* what;
        const char* fruit;
        const char* candy;
        const char* move;
        std::vector<int> fruitOut;    // fruit[0], fruit[1]
        // Nine numbers in all. For "1,7,10" they are 1, then 7 and 10, then six zeros for the
        // three unused slots.
        std::vector<int> targetsOut;  // targetCount, then code/amount for all four slots
        int moveOut;
    };
    const Case cases[] = {
        {"single 0", "0,0", "0", "25", {0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 25},
        {"one striped target", "0,0", "1,7,10", "25", {0, 0}, {1, 7, 10, 0, 0, 0, 0, 0, 0}, 25},
        {"four targets", "0,0", "4,1,5,2,6,3,7,9,8", "25", {0, 0}, {4, 1, 5, 2, 6, 3, 7, 9, 8}, 25},
        {"extra candy items ignored",
         "0,0",
         "1,7,10,5,5",
         "25",
         {0, 0},
         {1, 7, 10, 0, 0, 0, 0, 0, 0},
         25},
        {"trailing comma", "0,0", "1,7,10,", "25", {0, 0}, {1, 7, 10, 0, 0, 0, 0, 0, 0}, 25},
        {"four fruit of the first kind", "4,0", "0", "25", {4, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 25},
        {"third fruit ignored", "3,2,9", "0", "25", {3, 2}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 25},
        {"white space around numbers",
         " 3 , 2 ",
         " 1 , 7 , 10 ",
         "  25\n",
         {3, 2},
         {1, 7, 10, 0, 0, 0, 0, 0, 0},
         25},
        {"digits before letters",
         "3x,2",
         "1,7st,10",
         "25moves",
         {3, 2},
         {1, 7, 10, 0, 0, 0, 0, 0, 0},
         25},
        {"empty items read 0", ",5", "1,,4", "25", {0, 5}, {1, 0, 4, 0, 0, 0, 0, 0, 0}, 25},
        {"entities processed", "1&#44;2", "0", "2&#53;", {1, 2}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 25},
    };
    // Each row replaces the fruit, candy and move texts and leaves the other fields valid. In the
    // last row the parser turns &#44; into a comma before the list is split, giving 1 and 2, and
    // &#53; into the digit 5, giving 25 moves.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fields f;
        f.fruit = c.fruit;
        f.candy = c.candy;
        f.move = c.move;
        auto levels = parse({f});
        ASSERT_EQ(levels.size(), 1u);
        const data::LevelItem& l = *levels[0];
        EXPECT_TRUE(l.valid);
        EXPECT_EQ((std::vector<int>{l.fruit[0], l.fruit[1]}), c.fruitOut);
        // Built in the same order as targetsOut, with unused slots included, so stray values left
        // there would show up.
        std::vector<int> targets{l.targetCount};
        for (int k = 0; k < 4; ++k) {
            targets.push_back(l.targetCode[k]);
            targets.push_back(l.targetAmount[k]);
        }
        EXPECT_EQ(targets, c.targetsOut);
        EXPECT_EQ(l.move, c.moveOut);
    }
    // The message part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors_.empty()) << errors_.front();
}

TEST_F(CatalogueTest, MalformedLevelIsRefusedAndReported) {
    struct Case {
        const char* what;
        Fields fields;
        // A fragment of the expected report, not the whole line.
        const char* field;  // named in the report
    };
    // Starts from the valid defaults and applies one change, so that each row has a single fault
    // and exactly one report can be expected.
    auto with = [](auto change) {
        Fields f;
        change(f);
        return f;
    };
    // Range checks see the number as the atoi-like reader gives it: "abc" is reported as 0 and
    // "1e30" as 1. List checks count the split pieces, so "5," is still one item, and "2,3,15" has
    // three items where two targets need five.
    const Case cases[] = {
        {"missing element", with([](Fields& f) { f.candynum = nullptr; }), "'candynum' is missing"},
        {"missing first element", with([](Fields& f) { f.stageid = nullptr; }),
         "'stageid' is missing"},
        {"empty element", with([](Fields& f) { f.move = ""; }), "'move' is empty"},
        {"blank element", with([](Fields& f) { f.onestar = "  "; }), "'onestar' is empty"},
        {"one fruit", with([](Fields& f) { f.fruit = "5"; }), "'fruit' needs two items"},
        {"one fruit and a comma", with([](Fields& f) { f.fruit = "5,"; }),
         "'fruit' needs two items"},
        {"short candy list", with([](Fields& f) { f.candy = "2,3,15"; }),
         "'candy' announces 2 targets"},
        {"five targets", with([](Fields& f) { f.candy = "5,1,1,2,2,3,3,4,4,5,5"; }),
         "'candy' target count 5"},
        {"negative targets", with([](Fields& f) { f.candy = "-1"; }), "'candy' target count -1"},
        // Values that would hang the load, overflow the score or the fruit total, or win at once.
        {"no colours", with([](Fields& f) { f.candynum = "0"; }), "'candynum' 0 is not 3..6"},
        {"negative colours", with([](Fields& f) { f.candynum = "-1"; }),
         "'candynum' -1 is not 3..6"},
        {"colours as text", with([](Fields& f) { f.candynum = "abc"; }),
         "'candynum' 0 is not 3..6"},
        {"huge colours", with([](Fields& f) { f.candynum = "1e30"; }), "'candynum' 1 is not 3..6"},
        {"colours at INT_MAX", with([](Fields& f) { f.candynum = "2147483647"; }),
         "'candynum' 2147483647"},
        {"two colours", with([](Fields& f) { f.candynum = "2"; }), "'candynum' 2 is not 3..6"},
        {"no moves", with([](Fields& f) { f.move = "0"; }), "'move' 0 is not 1..9999"},
        {"moves as text", with([](Fields& f) { f.move = "abc"; }), "'move' 0 is not 1..9999"},
        {"negative moves", with([](Fields& f) { f.move = "-1"; }), "'move' -1 is not 1..9999"},
        {"fruit at INT_MAX", with([](Fields& f) { f.fruit = "2147483647,1"; }),
         "'fruit' count 2147483647"},
        {"negative fruit", with([](Fields& f) { f.fruit = "0,-3"; }),
         "'fruit' count -3 is not 0..9999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each row, as the count of exactly one report below is per row.
        errors_.clear();
        // The bad level sits between two good ones: numbering of the rest must not move.
        auto levels = parse({Fields{}, c.fields, Fields{}});
        // A refused level keeps its place in the list. Dropping it would shift the levels after
        // it, and an index would no longer lead to the same level.
        ASSERT_EQ(levels.size(), 3u);
        EXPECT_TRUE(levels[0]->valid);
        EXPECT_FALSE(levels[1]->valid);
        // The refused record has zeros here, although most rows supply a good value for at least
        // one of these two fields.
        EXPECT_EQ(levels[1]->move, 0);
        EXPECT_EQ(levels[1]->candynum, 0);
        EXPECT_TRUE(levels[2]->valid);
        ASSERT_EQ(errors_.size(), 1u);
        const std::string& e = errors_[0];
        EXPECT_NE(e.find("stage.xml: line 3: level entry 1:"), std::string::npos) << e;
        EXPECT_NE(e.find(c.field), std::string::npos) << e;
    }
}

TEST_F(CatalogueTest, UnparsableDocumentGivesNoLevels) {
    struct Case {
        const char* what;
        const char* xml;
        // Matched as a substring. Only the unclosed element is expected to name a line; the other
        // two need just the file name.
        const char* report;
    };
    const Case cases[] = {
        {"unclosed element", "<stages>\n<stage><move>1</move>\n</stages>", "stage.xml: line"},
        {"no root", "", "stage.xml"},
        {"text only", "not xml at all", "stage.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors_.clear();
        EXPECT_TRUE(data::parseLevelCatalogue(c.xml, "stage.xml").empty());
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_NE(errors_[0].find(c.report), std::string::npos) << errors_[0];
    }
}

TEST_F(CatalogueTest, LoadsThroughTheFileSearch) {
    auto& files = engine::FileUtils::getInstance();
    // The search paths belong to a shared instance, so they are saved here and put back after the
    // load to keep the fixture folder from leaking into other tests.
    auto saved = files.getSearchPaths();
    files.setSearchPaths({kFixtures + "/catalogue"});
    auto* catalogue = data::CandyGameData::getInstance();
    // Drops anything logged before this point, such as while getting the catalogue, so that the
    // count below covers the reload alone.
    errors_.clear();
    // The reload succeeds even though one level in the file is refused; only that level becomes
    // unplayable.
    ASSERT_TRUE(catalogue->reload());
    files.setSearchPaths(saved);

    data::LevelList levels = catalogue->getLevels();
    // Entry 0 holds a place in the list but is not counted as a level: four entries give a
    // levelCount of 3, and the index matches the stageid.
    ASSERT_EQ(levels.size(), 4u);
    EXPECT_EQ(catalogue->levelCount(), 3);
    EXPECT_EQ(levels[1]->stageid, 1);
    EXPECT_EQ(levels[3]->stageid, 3);  // children found by name, in any order
    EXPECT_EQ(levels[3]->move, 30);
    EXPECT_EQ(levels[3]->fruit[0], 2);
    EXPECT_EQ(levels[3]->candynum, 6);

    struct Case {
        int level;
        bool playable;
    };
    // Covers both ends of the range: entry 0 and the refused level 2 are not playable, and neither
    // are 4, one past the last, and -1.
    for (Case c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{3, true}, Case{4, false},
                   Case{-1, false}}) {
        EXPECT_EQ(catalogue->isLevelPlayable(c.level), c.playable) << "level " << c.level;
    }
    // The fixture's level 2 is malformed on purpose.
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("share/candy/share/stage.xml: line 16: level entry 2: 'candy'"),
              std::string::npos)
        << errors_[0];

    // The catalogue is the profile too.
    EXPECT_EQ(static_cast<data::GameData*>(catalogue)->getLevels().size(), 4u);
}

TEST_F(CatalogueTest, MissingFileGivesNoLevels) {
    auto& files = engine::FileUtils::getInstance();
    auto saved = files.getSearchPaths();
    files.setSearchPaths({kFixtures + "/no_such_folder"});
    auto* catalogue = data::CandyGameData::getInstance();
    // A failed reload leaves the shared catalogue empty, so levels from an earlier load do not
    // remain.
    EXPECT_FALSE(catalogue->reload());
    files.setSearchPaths(saved);
    EXPECT_TRUE(catalogue->getLevels().empty());
    // The count is 0 for an empty list, not -1, although a loaded list counts one less than its
    // size.
    EXPECT_EQ(catalogue->levelCount(), 0);
    EXPECT_FALSE(catalogue->isLevelPlayable(1));
    // More than one error line is accepted; only the last must name the file that was not found.
    ASSERT_FALSE(errors_.empty());
    EXPECT_NE(errors_.back().find("share/candy/share/stage.xml"), std::string::npos);
}

}  // namespace
