// The shipped levels pass the checks, the committed maps are what the generator writes, and each
// check finds the fault it exists for on a small map.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "content_rules.h"
#include "design.h"
#include "design_file.h"
#include "guide.h"
#include "level_tiles.h"
#include "map_writer.h"
#include "validator.h"

namespace levels {
namespace {

// Reads in binary mode so that line ends reach the byte comparison with the generator's text
// unchanged. A file that cannot be opened yields an empty string rather than an exception, so a
// missing file shows up as a text difference or a parse error in the test that asked for it.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Puts one message on each line for the failure output; an empty list gives an empty string.
std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// Errors fail the test through the result of validateTree; warnings do not affect that result, so
// they are gone through separately, and the one tolerated kind is picked out by its wording.
// Rewording that warning in the validator means changing the text searched for here.
TEST(ShippedLevels, AssetsValidateWithoutErrorsOrWarnings) {
    Report report;
    EXPECT_TRUE(validateTree(BRISK_ASSETS_DIR, report)) << join(report.errors());
    // A single preset piece (a countdown bomb, a striped piece) may meet two random pieces of its
    // colour now and then, as any random board does; anything else the checks cannot prove is a
    // fault.
    std::vector<std::string> unexpected;
    for (const std::string& w : report.warnings())
        if (w.find("may now and then complete") == std::string::npos) unexpected.push_back(w);
    EXPECT_TRUE(unexpected.empty()) << join(unexpected);
}

// Regenerates the files in memory from the design text and compares them byte for byte with the
// tree, so an edit to a generated map by hand, or a design change without a new run of the
// generator, fails here. The comparison runs over the paths the generator returns.
TEST(ShippedLevels, CommittedFilesAreWhatTheGeneratorWrites) {
    Report report;
    auto designs = readDesignFile(readFile(BRISK_LEVEL_DESIGN), "levels.txt", report);
    // This has to be an ASSERT: the optional is dereferenced on the next step, and a design that
    // failed to parse has nothing to generate from.
    ASSERT_TRUE(designs) << join(report.errors());
    FileSet files = makeLevels(*designs, report);
    ASSERT_TRUE(report.ok()) << join(report.errors());
    for (const auto& [path, text] : files) {
        EXPECT_EQ(readFile(std::string(BRISK_ASSETS_DIR) + "/" + path), text)
            << path << " differs: run brisk-levels make tools/levels/design/levels.txt assets";
    }
}

TEST(ShippedLevels, BrokenTreeIsReportedWithFileLayerAndCell) {
    // A blocker painted on a hole in the corner of level 1's map.
    Report report;
    // The fixture is a whole tree of its own, so the fault passes through the catalogue and file
    // reading as well as the map check, and the message must still name the file, the layer and
    // the cell.
    EXPECT_FALSE(validateTree(std::string(BRISK_LEVEL_FIXTURES) + "/broken", report));
    EXPECT_TRUE(
        report.hasError("m1.tmx: layer 'block': cell (0,8): the tile lies outside the board"))
        << join(report.errors());
}

// --- rules over all levels ------------------------------------------------------------------

TEST(ShippedLevels, KeepTheRulesOverAllLevels) {
    std::vector<LevelLayout> layouts = readLayouts(BRISK_ASSETS_DIR);
    // A floor on the count, so that a folder that yields few or no layouts cannot pass the rules
    // below merely by giving them nothing to look at.
    ASSERT_GE(layouts.size(), 270u);
    Report report;
    checkContent(layouts, report);
    EXPECT_TRUE(report.ok()) << join(report.errors());
}

// A level on a full board with `count` cells (from the top-left) of one block GID, or candy GID.
LevelLayout level(int n, int passtype, uint32_t block = 0, int count = 0, uint32_t candy = 0) {
    // Builds the layout directly, without a map file. With the defaults the board is 81 plain
    // cells; a `count` of 40 puts the tile on indices 0 to 39.
    LevelLayout l;
    l.level = n;
    l.passtype = passtype;
    for (int i = 0; i < 81; ++i)
        l.cells[size_t(i)] = cellCode(kGidCell, 0, i < count ? block : 0, i < count ? candy : 0, 0);
    // The mechanics are derived from the cells, so they are computed after the cells are filled. A
    // test that changes cells afterwards has to call mechanicsOf again if the new tile is to count
    // as a mechanic.
    l.mechanics = mechanicsOf(l);
    return l;
}

// Runs checkContent on made-up level lists, with a tip table passed in so that the result does not
// depend on the shipped guides. The first case has to come out without errors; the faulty lists
// are mostly that same list with one thing changed.
TEST(ContentRules, EachRuleFindsItsFault) {
    // Tips by level: level 1 explains locks (22), nothing else explains anything.
    auto tips = [](int level) { return level == 1 ? std::vector<int>{22} : std::vector<int>{}; };
    // Levels with locks on every 13th cell from cell k: any two differ in a dozen cells.
    auto returns = [](int count, int from) {
        std::vector<LevelLayout> ls;
        // Level `from + k` has its locks on the cells whose index leaves remainder k when divided
        // by 13: k = 0 gives 0, 13, ... 78 (seven cells), k = 3 gives 3, 16, ... 68 (six). The
        // sets do not overlap while count is at most 13, so the levels are no twins of each other.
        // A fourteenth level would repeat the cells of the first but for cell 0.
        for (int k = 0; k < count; ++k) {
            LevelLayout l = level(from + k, 1);
            for (int i = k; i < 81; i += 13)
                l.cells[size_t(i)] = cellCode(kGidCell, 0, kGidLock, 0, 0);
            l.mechanics = mechanicsOf(l);
            ls.push_back(l);
        }
        return ls;
    };
    // The lists are built by functions, so a case's levels are made when the loop reaches it. The
    // counts follow from the first appearance not being a return: 13 levels with locks are one
    // introduction and twelve returns, 12 levels are one and eleven.
    struct Case {
        const char* name;
        std::function<std::vector<LevelLayout>()> levels;
        const char* error;  // nullptr: no error
    } cases[] = {
        {"locks taught on their first level, back twelve times", [&] { return returns(13, 1); },
         nullptr},
        {"locks back only eleven times", [&] { return returns(12, 1); }, "back in only 11 levels"},
        {"locks first seen on a level without their tip",
         [&] {
             // The lock levels now run from 2 to 14, and level 1 gets blockers instead. The tip
             // for locks still belongs to level 1, so level 2 is the first with locks and has no
             // tip for them.
             auto ls = returns(13, 2);
             ls.insert(ls.begin(), level(1, 1, kGidBlocker1, 40));
             return ls;
         },
         "first level with lock, but its guide does not explain it (tip 22)"},
        {"two mechanics on one first level",
         [&] {
             // Cell 80 is free on level 1, whose locks end at 78, so the chocolate is added beside
             // the locks instead of replacing one. The mechanics are then recomputed to contain
             // both.
             auto ls = returns(13, 1);
             ls[0].cells[80] = cellCode(kGidCell, 0, kGidChocolate, 0, 0);
             ls[0].mechanics = mechanicsOf(ls[0]);
             return ls;
         },
         "level 1: brings 2 mechanics at once (lock, chocolate)"},
        {"twins six cells apart",
         [&] {
             // ls[3] is level 4, with locks on 3, 16, 29, 42, 55 and 68. The copy becomes level 14
             // and changes cells 70 to 75, none of which holds a lock, so the two differ in
             // exactly six cells.
             auto ls = returns(13, 1);
             ls.push_back(ls[3]);
             ls.back().level = 14;
             for (int i = 70; i < 76; ++i)
                 ls.back().cells[size_t(i)] = cellCode(kGidCell, 4, 0, 0, 0);
             return ls;
         },
         "levels 4 and 14: layouts differ in only 6 cells"},
        {"a bare board on level 21",
         [&] {
             auto ls = returns(13, 1);
             // Level n loses 8 * (n - 13) cells from the end of the grid: 8 on level 14, 64 on
             // level 21. Neighbouring levels therefore differ in eight cells, which keeps the twin
             // rule out of this case, and level 21 is left with 17 plain cells.
             for (int n = 14; n <= 21; ++n) {
                 ls.push_back(level(n, 2, 0, 0));
                 for (int i = 0; i < 8 * (n - 13); ++i)
                     ls.back().cells[size_t(80 - i)] = 0;  // holes: no twins
             }
             ls.back().mechanics = mechanicsOf(ls.back());
             return ls;
         },
         "level 21: a bare board"},
    };
    for (const Case& c : cases) {
        // A fresh report for each case, so that an error found in one list cannot satisfy the
        // expectation of the next.
        Report report;
        checkContent(c.levels(), tips, report);
        // A faulty list may break further rules as well; the test asks for the named error to be
        // among those reported, not to be alone.
        if (!c.error) {
            EXPECT_TRUE(report.ok()) << c.name << ": " << join(report.errors());
        } else {
            EXPECT_TRUE(report.hasError(c.error)) << c.name << ": " << join(report.errors());
        }
    }
}

// The cell code is what the layout comparison sees, so levels that differ just in the colours of
// their presets must count as the same layout. The kind of a special piece still matters: the two
// countdown lengths give different codes.
TEST(ContentRules, ColoursOfPresetsAreNoLayout) {
    // A plain red preset and a random piece, a countdown bomb of two colours: the same layout.
    EXPECT_EQ(cellCode(kGidCell, 0, 0, kGidColor1 + 2, 0), cellCode(kGidCell, 0, 0, 0, 0));
    EXPECT_EQ(cellCode(kGidCell, 0, 0, kGidCountdown15, 0),
              cellCode(kGidCell, 0, 0, kGidCountdown15 + 4, 0));
    EXPECT_NE(cellCode(kGidCell, 0, 0, kGidCountdown15, 0),
              cellCode(kGidCell, 0, 0, kGidCountdown20, 0));
    // Without a board cell beneath, ice and a lock add nothing to the code, so leftovers painted
    // on a hole cannot make two layouts look different.
    EXPECT_EQ(cellCode(0, kGidIce1, kGidLock, 0, 0), 0u) << "a hole is a hole";
    // Two plain coloured presets leave the board bare, because they have the same code as random
    // pieces.
    LevelLayout l = level(1, 1, 0, 2, kGidColor1);
    EXPECT_TRUE(l.bare());
    l = level(1, 1, 0, 0);
    l.cells[0] = cellCode(kGidCell, 0, 0, kGidColourBomb, 0);
    l.cells[1] = cellCode(kGidCell, 0, 0, kGidStriped, 0);
    // The two special pieces side by side are named as one combined mechanic, not as two separate
    // entries.
    EXPECT_EQ(mechanicsOf(l), std::vector<std::string>{"colour bomb + striped"});
}

// --- small maps -----------------------------------------------------------------------------

LevelInfo scoreLevel(int colours = 4) {
    // A catalogue entry with nothing for validateMap to object to: rising star thresholds, a score
    // goal and a stageid equal to the default level number in `check`. With four colours, the tile
    // kGidColor1 + 5 in the fault table is colour 6 and out of range.
    LevelInfo l;
    l.stageid = 8;  // a level without a guide
    l.move = 20;
    l.onestar = 1000;
    l.twostar = 2000;
    l.threestar = 3000;
    l.passtype = 1;
    l.candynum = colours;
    l.valid = true;
    return l;
}

void put(LayerGrid& g, int x, int y, uint32_t gid) {
    // Rows are stored from the top down while y counts from the bottom up: (0,8) is index 0, and
    // (2,3) is (8 - 3) * 9 + 2 = 47. There is no range check, so x and y must stay within 0 to 8;
    // x = 9 would land in the next row.
    g[size_t((8 - y) * 9 + x)] = gid;
}

// A full board with a start on top and an end at the bottom of every column.
std::vector<MapLayer> plainBoard() {
    // The title layer comes first, and the text replacements in FileFormatFaults rely on that: the
    // first row of ones in the written map has to be a title row.
    MapLayer title{"title"}, candy{"candy"}, start{"start"};
    title.gids.fill(kGidCell);
    for (int x = 0; x < 9; ++x) {
        put(start.gids, x, 8, kGidStart);
        put(start.gids, x, 0, kGidEnd);
    }
    return {title, candy, start};
}

// Returns the named layer and appends it when it is missing. Appending may reallocate the vector,
// so a reference obtained earlier is good only until a call that adds a layer. A misspelt name
// makes a new layer instead of failing.
MapLayer& layer(std::vector<MapLayer>& layers, const std::string& name) {
    for (auto& l : layers)
        if (l.name == name) return l;
    layers.push_back(MapLayer{name});
    return layers.back();
}

// Serves the two tile sets straight from the generator, so the small maps need no files on disk.
// Another name gives nullopt, which the validator reports as a file that cannot be read.
const FileReader kTilesets = [](const std::string& name) -> std::optional<std::string> {
    if (name == kBoardTilesetFile) return writeBoardTileset();
    if (name == kPortalTilesetFile) return writePortalTileset();
    return std::nullopt;
};

// The level number and the stageid of `info` belong together; a test that passes a shipped level
// passes its number too.
Report check(const std::string& tmx, const LevelInfo& info = scoreLevel(), int level = 8) {
    Report report;
    validateMap(level, info, tmx, "t.tmx", kTilesets, report);
    return report;
}

// For maps kept as layers, checked as the default score level. `portals` goes to the writer and is
// set by the tests that use a 'trans' layer.
Report check(const std::vector<MapLayer>& layers, bool portals = false) {
    return check(writeTmx(layers, portals));
}

// The baseline for the fault table: the faults below are edits of this board, and their errors can
// be put down to the edit only while the unedited board passes.
TEST(MapChecks, PlainBoardPasses) {
    Report r = check(plainBoard());
    EXPECT_TRUE(r.ok()) << join(r.errors());
}

struct Fault {
    // Also becomes part of the test's name, so it must be unique in the table and consist of
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    std::function<void(std::vector<MapLayer>&)> edit;
    const char* expected;
    // GoogleTest finds this through the argument type and prints the name in failure messages,
    // where it would otherwise dump the bytes of the struct.
    friend void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }
};

class MapFault : public ::testing::TestWithParam<Fault> {};

TEST_P(MapFault, IsReported) {
    std::vector<MapLayer> layers = plainBoard();
    GetParam().edit(layers);
    bool portals = false;
    // The edit decides whether there is a 'trans' layer, so the flag is worked out after the edit
    // has run.
    for (auto& l : layers) portals |= l.name == "trans";
    Report r = check(layers, portals);
    EXPECT_TRUE(r.hasError(GetParam().expected)) << "got:\n" << join(r.errors());
}

// Each entry changes a fresh plain board. Where the expected text includes a layer and a cell, the
// place in the message is tested along with the fault.
const Fault kFaults[] = {
    {"ColumnWithoutEnd", [](auto& m) { put(layer(m, "start").gids, 3, 0, 0); },
     "segment top at row 8 has no end"},
    {"EndAboveStart",
     [](auto& m) {
         // Column 2 gets its start and end exchanged, so its top is on row 0 and its bottom on row
         // 8.
         put(layer(m, "start").gids, 2, 8, kGidEnd);
         put(layer(m, "start").gids, 2, 0, kGidStart);
     },
     "lies below its bottom"},
    {"HoleBelowSegment",
     [](auto& m) {
         // The end moves up from row 0 to row 3, which leaves rows 2 to 0 of column 5 as board
         // cells outside the segment; (5,2) is the highest of them.
         put(layer(m, "start").gids, 5, 0, 0);
         put(layer(m, "start").gids, 5, 3, kGidEnd);
     },
     "cell (5,2) lies in no column segment"},
    {"MarkerOnHole", [](auto& m) { put(layer(m, "title").gids, 4, 8, 0); },
     "lies outside the board"},
    {"NotAMarker", [](auto& m) { put(layer(m, "start").gids, 1, 4, kGidIce1); },
     "no column marker"},
    {"UnknownIceGid", [](auto& m) { put(layer(m, "ice").gids, 1, 4, kGidLock); }, "ice is GID 3"},
    {"UnknownBlockGid", [](auto& m) { put(layer(m, "block").gids, 1, 4, kGidColor1); },
     "places nothing"},
    {"CandyTileWithoutProperties", [](auto& m) { put(layer(m, "candy").gids, 1, 4, kGidBox); },
     "places no piece"},
    {"ColourAboveCandynum", [](auto& m) { put(layer(m, "candy").gids, 1, 4, kGidColor1 + 5); },
     "colour 6 is not"},
    {"PresetOnBlocker",
     [](auto& m) {
         put(layer(m, "block").gids, 1, 4, kGidBlocker1);
         put(layer(m, "candy").gids, 1, 4, kGidColor1);
     },
     "block layer already uses"},
    {"GidOutsideTileSets", [](auto& m) { put(layer(m, "title").gids, 0, 0, 300); },
     "not a tile of the board set"},
    {"ReadyMadeLine",
     [](auto& m) {
         for (int x = 2; x <= 4; ++x) put(layer(m, "candy").gids, x, 3, kGidColor1 + 1);
     },
     "ready-made line"},
    {"RandomPieceLeftOfTwoPresets",  // (2,3) is filled before them and may take their colour
     [](auto& m) {
         // The guard on random pieces looks left and up. When (2,3) is filled, the pair lies to
         // its right, so nothing stops it from taking the same colour and making three in a row.
         put(layer(m, "candy").gids, 3, 3, kGidColor1);
         put(layer(m, "candy").gids, 4, 3, kGidColor1);
     },
     "may complete a row"},
    {"RandomPieceAboveTwoPresets",
     [](auto& m) {
         // The same in a column: (6,3) is filled before the two presets beneath it. The random
         // piece at (6,0) is no problem, since the pair is above it.
         put(layer(m, "candy").gids, 6, 2, kGidColor1);
         put(layer(m, "candy").gids, 6, 1, kGidColor1);
     },
     "may complete a column"},
    {"PortalWithoutExit",
     [](auto& m) {
         // Pair p has its entrance at offset 2 + 2p and its exit at 3 + 2p, so offset 2 is the
         // entrance of pair 0. The extra start at (2,3) gives the cells below the entrance a top
         // of their own, so that the missing exit is the fault that remains.
         put(layer(m, "trans").gids, 2, 4, kPortalFirstGid + 2);
         put(layer(m, "start").gids, 2, 3, kGidStart);
     },
     "portal pair 0 has an entrance but no exit"},
    {"FruitOnAScoreLevel", [](auto& m) { put(layer(m, "candy").gids, 1, 4, kGidFruitXr); },
     "layer 'candy': cell (1,4): fruit on a level without a fruit goal"},
    {"TitleTileThatIsNoCell", [](auto& m) { put(layer(m, "title").gids, 3, 3, kGidIce1); },
     "layer 'title': cell (3,3): GID 4 is not a board cell tile"},
    {"PortalFedFromANeverRefilledSegment",  // column 2's upper run starts with 'begin'
     [](auto& m) {
         // The hole at row 4 cuts the column in two. The portal pair is complete, but the upper
         // run that should feed it gets no new pieces, so the exit has nothing to pass on.
         put(layer(m, "title").gids, 2, 4, 0);
         put(layer(m, "start").gids, 2, 8, kGidBegin);
         put(layer(m, "trans").gids, 2, 5, kPortalFirstGid + 2);
         put(layer(m, "trans").gids, 2, 3, kPortalFirstGid + 3);
     },
     "layer 'trans': cell (2,3): this portal exit's segment is never fed"},
    {"BlockerOnAColumnTop", [](auto& m) { put(layer(m, "block").gids, 6, 8, kGidBlocker1); },
     "layer 'block': cell (6,8): a fixed element on the top of a column segment"},
    {"PortalIdMeaningNothing",
     [](auto& m) { put(layer(m, "trans").gids, 2, 4, kPortalFirstGid + 1); },
     "portal ends are 2..19"},
};

INSTANTIATE_TEST_SUITE_P(Faults, MapFault, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MapChecks, PresetPairsAtTheLeftEdgeOrTopAreSafe) {
    // The game keeps a random piece from completing the two pieces left of it or above it, so a
    // pair with nothing random before it in the fill order cannot be completed.
    std::vector<MapLayer> m = plainBoard();
    // The random piece that could complete the row is (2,3), with both presets to its left; for
    // the column it is (7,6), with both above it. The guard covers both, and there is no cell
    // before either pair.
    put(layer(m, "candy").gids, 0, 3, kGidColor1);
    put(layer(m, "candy").gids, 1, 3, kGidColor1);
    put(layer(m, "candy").gids, 7, 8, kGidColor1);
    put(layer(m, "candy").gids, 7, 7, kGidColor1);
    Report r = check(m);
    EXPECT_TRUE(r.ok()) << join(r.errors());
}

TEST(MapChecks, PortalsJoinTwoHalves) {
    std::vector<MapLayer> m = plainBoard();
    MapLayer& trans = layer(m, "trans");  // first: adding it moves the other layers
    // 'start' and 'title' are already in the plain board, so looking them up adds nothing and
    // `trans` stays valid.
    MapLayer& start = layer(m, "start");
    // Row 4 becomes a gap, with entrances above it on row 5 and exits below it on row 3. Column x
    // uses pair x, so column 8 has offsets 18 and 19, the end of the valid range. An entrance acts
    // as the bottom of its segment and an exit as the top of the next.
    for (int x = 0; x < 9; ++x) {
        put(layer(m, "title").gids, x, 4, 0);
        put(trans.gids, x, 5, kPortalFirstGid + uint32_t(2 + 2 * x));
        put(trans.gids, x, 3, kPortalFirstGid + uint32_t(3 + 2 * x));
    }
    Report r = check(m, true);
    EXPECT_TRUE(r.ok()) << join(r.errors());
    put(trans.gids, 4, 3, 0);  // the lower half of column 4 loses its top
    put(start.gids, 0, 0, 0);  // and column 0 its bottom
    r = check(m, true);
    // Taking out one exit gives two errors: the pair is incomplete, and column 4 now has bottoms
    // on rows 5 and 0 with no top between them. In column 0 the top at row 3 has lost its bottom,
    // and the one that remains is above it at row 5.
    EXPECT_TRUE(r.hasError("portal pair 4 has an entrance but no exit")) << join(r.errors());
    EXPECT_TRUE(
        r.hasError("layer 'start': cell (4,5): a second segment bottom above the one at row 0"))
        << join(r.errors());
    EXPECT_TRUE(r.hasError("layer 'start': cell (0,3): segment top lies below its bottom at row 5"))
        << join(r.errors());
}

// The same board fails as an ice level and passes once a single ice tile is on it, so one tile is
// enough for this check.
TEST(MapChecks, IceLevelNeedsIce) {
    LevelInfo ice = scoreLevel();
    ice.passtype = 2;
    EXPECT_TRUE(check(writeTmx(plainBoard(), false), ice).hasError("an ice level without ice"));
    std::vector<MapLayer> m = plainBoard();
    put(layer(m, "ice").gids, 4, 4, kGidIce2);
    EXPECT_TRUE(check(writeTmx(m, false), ice).ok());
}

TEST(MapChecks, FileFormatFaults) {
    std::string good = writeTmx(plainBoard(), false);
    // Changes the first occurrence in a copy of the valid map. If the writer no longer produces
    // the searched text, find returns npos and replace throws std::out_of_range, so a stale
    // pattern ends the test instead of checking an unchanged map.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    EXPECT_TRUE(
        check(replaced("name=\"title\"", "name=\"floor\"")).hasError("layer 'title' missing"));
    EXPECT_TRUE(check(replaced("encoding=\"csv\"", "encoding=\"base64\"")).hasError("bad base64"));
    EXPECT_TRUE(check(replaced("encoding=\"csv\"", "encoding=\"hex\"")).hasError("is not CSV"));
    EXPECT_TRUE(check(replaced("tilewidth=\"70\"", "tilewidth=\"35\"")).hasError("must be 70x70"));
    EXPECT_TRUE(check(replaced("orthogonal", "isometric")).hasError("must be orthogonal"));
    EXPECT_TRUE(check(replaced("source=\"board.tsx\"", "source=\"nothere.tsx\""))
                    .hasError("cannot be read"));
    // Dropping one number from the first title row leaves 80 of the 81 tiles.
    EXPECT_TRUE(
        check(replaced("1,1,1,1,1,1,1,1,1,", "1,1,1,1,1,1,1,1,")).hasError("holds 80 tiles"));
    // 2147483649 is 2^31 + 1: tile 1 with the top bit set, which the TMX format uses for a
    // horizontal flip.
    EXPECT_TRUE(
        check(replaced("1,1,1,1,1,1,1,1,1,", "2147483649,1,1,1,1,1,1,1,1,")).hasError("flipped"));
}

// Tile sets that are something else, or whose counts overflow the picture's grid, and XML faults
// said in words rather than as the parser's enum names.
TEST(MapChecks, BrokenTileSetsAndXmlAreNamed) {
    const std::string map = writeTmx(plainBoard(), false);
    // Validates a good map against an edited board tile set, while the portal set stays as
    // generated. The reader refers to `edit` and is used within this call only.
    auto withBoardSet = [&](std::function<std::string(std::string)> edit) {
        FileReader reader = [&](const std::string& name) -> std::optional<std::string> {
            if (name == kBoardTilesetFile) return edit(writeBoardTileset());
            return kTilesets(name);
        };
        Report report;
        validateMap(8, scoreLevel(), map, "t.tmx", reader, report);
        return report;
    };
    // Returns the text unchanged when the pattern is absent, unlike `replaced` in the test above.
    // The case then fails because the expected error does not appear.
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        size_t at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    struct Case {
        const char* what;
        std::function<std::string(std::string)> edit;
        const char* expected;
    } cases[] = {
        {"a map for a tile set", [&](std::string) { return map; },
         "board.tsx: line 2: not a tile set: the root element is <map>, not <tileset>"},
        {"tile count at INT_MAX",
         [&](std::string t) {
             // `tilecount="` has 11 characters, so the search for the closing quote starts at the
             // first digit. The replaced span includes that quote, and the new text brings its
             // own. With a count of INT_MAX, the size of the picture's grid has to be computed
             // without overflowing an int.
             size_t at = t.find("tilecount=\"");
             size_t end = t.find('"', at + 11);
             return t.replace(at, end - at + 1, "tilecount=\"2147483647\"");
         },
         "the grid needs 770x"},
        {"unclosed element", [&](std::string t) { return replace(t, "</tileset>", ""); },
         "board.tsx: line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Report r = withBoardSet(c.edit);
        EXPECT_TRUE(r.hasError(c.expected)) << join(r.errors());
        // Goes through every message of the report, not just the expected one. Two spaces in a row
        // are the trace of a name that was empty when the message was put together.
        for (const std::string& e : r.errors()) {
            EXPECT_EQ(e.find("XML_"), std::string::npos) << e;
            EXPECT_EQ(e.find("  "), std::string::npos) << "an empty name in: " << e;
        }
    }
    Report r = check(replace(map, "</map>", "</mop>"));
    EXPECT_TRUE(r.hasError("t.tmx: line")) << join(r.errors());
    EXPECT_TRUE(r.hasError("closed by a tag of another name")) << join(r.errors());
}

// --- guides -----------------------------------------------------------------------------------

std::vector<MapLayer> asLayers(const std::string& tmx) {
    // Turns a map's text into the writer's layers, so that a shipped map can be edited with `put`
    // or by index and written out again. The text must be a map that parses, since the result is
    // used directly.
    Report report;
    auto map = readTmx(tmx, "m.tmx", kTilesets, report);
    std::vector<MapLayer> layers;
    for (const Layer& l : map->layers) {
        MapLayer m{l.name};
        // Both sides keep the rows from the top down, so the index formula of `put` holds for the
        // copy as well.
        std::copy(l.gids.begin(), l.gids.end(), m.gids.begin());
        m.visible = l.visible;
        layers.push_back(m);
    }
    return layers;
}

LevelInfo shippedLevel(int n) {
    Report report;
    auto catalogue = readCatalogue(readFile(std::string(BRISK_ASSETS_DIR) + "/" + kCataloguePath),
                                   "stage.xml", report);
    // The catalogue has an entry for stage 0 in front, so the position equals the level number.
    return (*catalogue)[size_t(n)];
}

std::string shippedMap(int n) {
    return readFile(std::string(BRISK_ASSETS_DIR) + "/" + kMapFolder + "/m" + std::to_string(n) +
                    ".tmx");
}

TEST(GuideChecks, FirstStepMustMatchInsideTheRectangle) {
    // Level 1 shows (6,6) swapped to the right; its match is column 7, rows 4..6.
    std::vector<MapLayer> m = asLayers(shippedMap(1));
    LayerGrid& candy = layer(m, "candy").gids;
    // The map must pass after the trip through asLayers and writeTmx; otherwise the errors below
    // could come from the conversion and not from the edit.
    ASSERT_TRUE(check(writeTmx(m, false), shippedLevel(1), 1).ok());

    // A copy, so that the second half of the test starts again from the intact map, to which
    // `candy` still refers.
    std::vector<MapLayer> broken = m;
    uint32_t& low = layer(broken, "candy").gids[size_t((8 - 4) * 9 + 7)];
    uint32_t& high = layer(broken, "candy").gids[size_t((8 - 6) * 9 + 6)];
    // Takes the next of four colours after that of (6,6), wrapping round: index 0 gives 1, index 3
    // gives 0. The result is a valid colour that differs from the arriving piece.
    low = kGidColor1 + (high - kGidColor1 + 1) % 4;  // (7,4) no longer matches the arriving piece
    Report r = check(writeTmx(broken, false), shippedLevel(1), 1);
    EXPECT_TRUE(r.hasError("guide step 0")) << join(r.errors());

    // A random piece on a swapped cell cannot be demonstrated.
    candy[size_t((8 - 6) * 9 + 7)] = 0;
    r = check(writeTmx(m, false), shippedLevel(1), 1);
    EXPECT_TRUE(r.hasError("unknown colour")) << join(r.errors());
}

TEST(GuideChecks, MatchLeavingTheRectangleIsReported) {
    std::vector<MapLayer> m = asLayers(shippedMap(1));
    // Give (7,7) the colour of the column-7 match: the line grows to four and leaves the rectangle.
    LayerGrid& candy = layer(m, "candy").gids;
    // The piece at (6,6) moves to (7,6) in the first step, so its colour is that of the match.
    // With (7,7) in the same colour, the run covers rows 4 to 7.
    uint32_t colour = candy[size_t((8 - 6) * 9 + 6)];
    candy[size_t((8 - 7) * 9 + 7)] = colour;
    Report r = check(writeTmx(m, false), shippedLevel(1), 1);
    EXPECT_TRUE(r.hasError("outside the rectangle")) << join(r.errors());
}

TEST(GuideChecks, LaterStepsPlayOnThePredictedBoard) {
    // Level 2: four in a column makes a row-striped piece that lands on (6,4) for step 2.
    Report report;
    auto map = readTmx(shippedMap(2), "m2.tmx", kTilesets, report);
    auto board = buildBoard(*map, shippedLevel(2), report);
    ASSERT_TRUE(board);
    GuideSimulator sim(*board);
    // The simulator keeps the board as the first swap leaves it, so the order of the two plays
    // matters: the second starts at (6,3), just below the striped piece that the first one
    // creates.
    SwapOutcome first = sim.play(6, 6, 1);
    ASSERT_TRUE(first.valid);
    // Checked between the two plays, so that a wrong prediction of the first step is told apart
    // from a fault in the second.
    EXPECT_EQ(sim.board().at(6, 4).piece.power, kPowerH);
    SwapOutcome second = sim.play(6, 3, 2);
    EXPECT_TRUE(second.valid) << second.why;
}

// --- catalogue --------------------------------------------------------------------------------

TEST(CatalogueChecks, FaultsAreReported) {
    // The entry for stage 0 with zeros throughout. It is accepted as it stands, but does not count
    // as a playable level, which is why the head alone is a fault below.
    const std::string head =
        "<stages><s><stageid>0</stageid><move>0</move><onestar>0</onestar><twostar>0</twostar>"
        "<threestar>0</threestar><passtype>1</passtype><fruit>0,0</fruit><candy>0</candy>"
        "<candynum>4</candynum></s>";
    // Builds the entry for level 1 from the parts that the cases vary. For type 5 the candy list
    // starts with the number of targets, followed by a colour and an amount for each: "2,3,15"
    // announces two but holds one, and "1,6,10" asks for colour 6 on a level with four colours.
    auto level = [](const std::string& stars, const std::string& type, const std::string& candy) {
        return "<s><stageid>1</stageid><move>20</move>" + stars + "<passtype>" + type +
               "</passtype><fruit>0,0</fruit><candy>" + candy +
               "</candy><candynum>4</candynum></s>";
    };
    const std::string rising = "<onestar>1</onestar><twostar>2</twostar><threestar>3</threestar>";
    struct Case {
        std::string text;
        const char* expected;
    } cases[] = {
        {head + level(rising, "1", "0") + "</stages>", nullptr},
        {head +
             level("<onestar>5</onestar><twostar>2</twostar><threestar>3</threestar>", "1", "0") +
             "</stages>",
         "star thresholds must rise"},
        {head + level(rising, "5", "0") + "</stages>", "needs at least one target"},
        {head + level(rising, "5", "2,3,15") + "</stages>", "announces 2 targets"},
        {head + level(rising, "5", "1,6,10") + "</stages>", "not among the level's colours"},
        {head + "<!-- note -->" + level(rising, "1", "0") + "</stages>", "only level elements"},
        {head + "</stages>", "no playable level"},
        {head + level(rising, "1", "0").replace(3, 18, "<stageid>4</stageid>") + "</stages>",
         "stageid differs"},
        {head +
             level(rising, "3", "0")
                 .replace(level(rising, "3", "0").find("0,0"), 3, "2147483647,0") +
             "</stages>",
         "fruit counts must be at most 9999"},
        {head +
             level(rising, "1", "0")
                 .replace(level(rising, "1", "0").find("<move>20"), 8, "<move>10000") +
             "</stages>",
         "more than 9999 moves"},
    };
    for (const Case& c : cases) {
        // The parsed catalogue is dropped, as these cases are about the report. It is new for each
        // text, so errors do not carry over.
        Report r;
        readCatalogue(c.text, "stage.xml", r);
        if (c.expected == nullptr) {
            EXPECT_TRUE(r.ok()) << join(r.errors());
        } else {
            EXPECT_TRUE(r.hasError(c.expected)) << c.expected << " in:\n" << join(r.errors());
        }
    }
}

}  // namespace
}  // namespace levels
