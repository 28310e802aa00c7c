// Setting a level up from its catalogue record and tile map: markers, ice, blocks, portals,
// preset and random pieces, the layout on the screen and the panels shown.
#include <cmath>
#include <set>

#include "engine/base/random.h"
#include "scene_harness.h"

namespace {

using play::Candy;
using play::GameScene;
using scenetest::fixturePath;
using scenetest::SceneTest;
using namespace play;

// These tests open levels with no overlay laid over the data, while FixtureLoadingTest below puts
// its own small catalogue in place first.
class LevelLoadingTest : public SceneTest {};

// Each cell looks only to the right and upwards, so a line of three is found from its leftmost or
// lowest piece. At x = 8 the first look asks for column 9, so candyAt has to answer null off the
// board; the && then stops before column 10 is asked for.
bool hasLine(const GameScene& s) {
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            Candy* c = s.candyAt(x, y);
            // Equal neighbours among empty cells or non-basic pieces are no line, so a row of
            // identical blocks doesn't count.
            if (!c || !c->piece().isBasicType()) continue;
            auto same = [&](int dx, int dy) {
                Candy* o = s.candyAt(x + dx, y + dy);
                return o && o->piece().type == c->piece().type;
            };
            if ((same(1, 0) && same(2, 0)) || (same(0, 1) && same(0, 2))) return true;
        }
    return false;
}

TEST_F(LevelLoadingTest, EveryChapterOneLevelLoadsWithoutReadyMadeLines) {
    for (int level = 1; level <= 12; ++level) {
        GameScene* s = openLevel(level);
        ASSERT_NE(s, nullptr) << "level " << level;
        EXPECT_FALSE(hasLine(*s)) << "level " << level << "\n" << boardText();
        // The counter must still equal the record's value after opening: setting up the board and
        // anything that runs before openLevel returns costs no move.
        EXPECT_EQ(s->goals().movesLeft, s->levelItem->move);
    }
}

TEST_F(LevelLoadingTest, BoostersAppearFromLevelSeven) {
    settleOnOpen = false;
    // Levels 6 and 7 stand on either side of the threshold, so a condition that is one level off
    // fails here.
    for (int level : {1, 6, 7}) {
        GameScene* s = openLevel(level);
        ASSERT_NE(s, nullptr);
        for (int tag : {1, 2, 3, 11, 12, 13, 14}) {
            engine::Node* n = s->layerBottom->getChildByTag(tag);
            ASSERT_NE(n, nullptr) << tag;
            EXPECT_EQ(n->isVisible(), level >= 7) << "level " << level << " tag " << tag;
        }
        EXPECT_TRUE(s->layerBottom->getChildByTag(0)->isVisible());  // the settings button stays
    }
}

// Level 131 brings in the portals: two halves over an empty row, one pair per column.
TEST_F(LevelLoadingTest, NinePortalPairsOfLevel131) {
    settleOnOpen = false;
    GameScene* s = openLevel(131);
    ASSERT_NE(s, nullptr);
    // The pair index is also the column on this level. Pieces go in at row 5 and come out at row
    // 3, passing over row 4, which has no valid cells.
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(s->cells().portals[k].entrance, (board::CellPos{k, 5})) << k;
        EXPECT_EQ(s->cells().portals[k].exit, (board::CellPos{k, 3})) << k;
        EXPECT_EQ(s->cells().markers[k][5], MARKER_PORTAL_IN);
        EXPECT_EQ(s->cells().markers[k][3], MARKER_PORTAL_OUT);
        EXPECT_FALSE(s->isValidCandyXY(k, 4));
    }
}

// The fixture catalogue: 1 score (3 colours), 2 ice, 3 fruit 4 + 3, 4 timed, 5 collection.
class FixtureLoadingTest : public SceneTest {
protected:
    // The base SetUp has to run first, so that the overlay and the changed flag apply on top of
    // what it prepares.
    void SetUp() override {
        SceneTest::SetUp();
        overlay(fixturePath("loading"));
        settleOnOpen = false;
    }
    // Children of the board node at z-order 5 (portal ends and fruit exits), by position.
    static std::multiset<std::pair<float, float>> markerSprites(const GameScene& s) {
        // A multiset keeps two sprites at the same spot as two entries, so a marker drawn twice
        // makes a comparison fail instead of vanishing.
        std::multiset<std::pair<float, float>> out;
        for (const auto& c : s.bottomLayer->getChildren())
            if (c->getLocalZOrder() == 5) out.insert({c->getPositionX(), c->getPositionY()});
        return out;
    }
};

TEST_F(FixtureLoadingTest, ColumnMarkersCountTileRowsFromTheTop) {
    // Board rows count from the bottom and tile rows from the top, so y = 8 - tile row: {3, 8}
    // reads tile row 0 and {3, 0} reads tile row 8.
    GameScene* s = openLevel(1);
    ASSERT_NE(s, nullptr);
    struct Case {
        int x, y, marker;
    } cases[] = {
        {3, 8, MARKER_START}, {0, 8, MARKER_START},     {8, 8, MARKER_BEGIN}, {3, 0, MARKER_END},
        {8, 0, MARKER_END},   {7, 0, MARKER_FRUIT_END}, {3, 4, MARKER_NONE},  {7, 8, MARKER_START},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s->cells().markers[c.x][c.y], c.marker) << c.x << "," << c.y;
    // A fruit exit is drawn only on fruit levels.
    EXPECT_TRUE(markerSprites(*s).empty());
    EXPECT_FALSE(s->startLayer->isVisible());
}

TEST_F(FixtureLoadingTest, IceLayers) {
    GameScene* s = openLevel(1);
    ASSERT_NE(s, nullptr);
    // The array holds the number of layers per cell, while the goal counts iced cells: these three
    // cells hold 3 + 2 + 1 = 6 layers, yet iceLeft is 3.
    EXPECT_EQ(s->cells().ice[8][8], 3);
    EXPECT_EQ(s->cells().ice[8][7], 2);
    EXPECT_EQ(s->cells().ice[0][0], 1);
    EXPECT_EQ(s->goals().iceLeft, 3);
    EXPECT_EQ(s->goals().iceTotal, 3);
}

TEST_F(FixtureLoadingTest, BlockTiles) {
    GameScene* s = openLevel(1);
    ASSERT_NE(s, nullptr);
    struct Case {
        int x, y, type, power;
    } cases[] = {
        {0, 1, 100, POWER_BLOCK}, {1, 1, 106, POWER_BLOCK}, {2, 1, 99, POWER_NONE},
        {3, 1, 105, POWER_BLOCK}, {4, 1, 107, POWER_BLOCK}, {5, 1, 101, POWER_BLOCK},
        {6, 1, 102, POWER_BLOCK}, {7, 1, 103, POWER_BLOCK}, {8, 1, 104, POWER_BLOCK},
        {0, 2, 109, POWER_BLOCK}, {1, 2, 110, POWER_BLOCK},
    };
    // Type 99 is the odd one in the table: it is placed from the block layer like the others but
    // carries no block power.
    for (const Case& c : cases) {
        Candy* p = s->candyAt(c.x, c.y);
        ASSERT_NE(p, nullptr) << c.x << "," << c.y;
        EXPECT_EQ(p->piece().type, c.type) << c.x << "," << c.y;
        EXPECT_EQ(p->piece().power, c.power) << c.x << "," << c.y;
        // A piece stores its own coordinates besides its slot in the grid, and the two must agree.
        EXPECT_EQ(p->getX(), c.x);
        EXPECT_EQ(p->getY(), c.y);
    }
    // The scene keeps a separate pointer to this piece of type 109, and it must be the same object
    // as the one in the grid, not a copy.
    EXPECT_EQ(s->bearCandy, s->candyAt(0, 2));
    // Placed tiles leave the layer; a GID the table does not know stays and places nothing.
    for (int x = 0; x < 9; ++x) EXPECT_EQ(s->blockLayer->getTileGIDAt(engine::Vec2(x, 7)), 0u) << x;
    // Tile (6, 6) is board cell (6, 2). The unknown block doesn't reserve the cell, so the random
    // fill still gives it an ordinary piece, as the next two checks show.
    EXPECT_EQ(s->blockLayer->getTileGIDAt(engine::Vec2(6, 6)), 3u);
    ASSERT_TRUE(s->candyAt(6, 2));
    EXPECT_EQ(s->candyAt(6, 2)->piece().power, POWER_NONE);
}

TEST_F(FixtureLoadingTest, LocksAndCoversGoOnRandomPieces) {
    GameScene* s = openLevel(1);
    ASSERT_NE(s, nullptr);
    // Block 7 lock, block 8 cover, block 7 with candy 55, candy 55 alone.
    struct Case {
        int x, power;
    } cases[] = {{2, POWER_LOCK}, {3, POWER_COVER}, {4, POWER_LOCK_COVER}, {5, POWER_LOCK_COVER}};
    for (const Case& c : cases) {
        Candy* p = s->candyAt(c.x, 2);
        ASSERT_NE(p, nullptr) << c.x;
        // A candy tile 55 gives lock and cover together, so column 5 ends up the same as column 4,
        // where block 7 lies under it too.
        EXPECT_EQ(p->piece().power, c.power) << c.x;
        // These tiles decide only the power. The colour still comes from the random fill, so it
        // can only be checked as a range of the level's three colours.
        EXPECT_TRUE(p->piece().type >= 1 && p->piece().type <= 3) << c.x << ": " << p->piece().type;
        // Both layers are checked because a lock or cover may come from either one, and column 4
        // uses both for a single piece.
        EXPECT_EQ(s->blockLayer->getTileGIDAt(engine::Vec2(c.x, 6)), 0u) << c.x;
        EXPECT_EQ(s->candyLayer->getTileGIDAt(engine::Vec2(c.x, 6)), 0u) << c.x;
    }
}

TEST_F(FixtureLoadingTest, PresetPieces) {
    GameScene* s = openLevel(1);
    ASSERT_NE(s, nullptr);
    struct Case {
        int x, type, power, countdown;
    } row7[] = {
        {0, 1, POWER_H, -1},   // "t"
        {1, 1, POWER_BZ, -1},  // "b"
        {2, 1, POWER_CS, -1},  // "cs"
        {3, 11, POWER_NONE, -1},
        {4, 12, POWER_NONE, -1},
        {5, 1, POWER_DL, 10},    // "dlcolor" 1, "time" 10
        {7, 4, POWER_NONE, -1},  // "color" 4 and "t": the colour comes first, "t" finds the cell
                                 // taken
        {8, 2, POWER_DL, 20},
    };
    // The table skips column 6, whose tile has no properties; it is checked on its own after the
    // loop.
    for (const Case& c : row7) {
        Candy* p = s->candyAt(c.x, 7);
        ASSERT_NE(p, nullptr) << c.x;
        EXPECT_EQ(p->piece().type, c.type) << c.x;
        EXPECT_EQ(p->piece().power, c.power) << c.x;
        // A countdown of -1 means the piece has none; only the two POWER_DL pieces carry a number.
        EXPECT_EQ(p->getCountDown(), c.countdown) << c.x;
        EXPECT_EQ(s->candyLayer->getTileGIDAt(engine::Vec2(c.x, 1)), 0u) << c.x;
    }
    // A candy tile without properties places nothing, and no random piece either.
    EXPECT_EQ(s->candyAt(6, 7), nullptr);
    // This matches the presets of type 11 and 12 in columns 3 and 4.
    EXPECT_EQ(s->goals().fruitOnBoard, 2);
    // Each bomb preset overwrites this value: column 5 sets 10, then column 8 sets 20.
    EXPECT_EQ(s->newBombCountDown, 20);  // the last bomb in scan order
}

TEST_F(FixtureLoadingTest, RandomColoursAvoidLinesWithThePairsLeftAndAbove) {
    // Colour 1 at (0,4), (1,4); colour 2 at (2,5), (2,6); three colours: (2,4) can only be 3.
    // Row 7 holds the presets; every other plain piece is one of the level's three colours.
    for (uint64_t seed : {1, 2, 3, 4, 5}) {
        // The shared generator must be seeded before the level opens, because the random pieces
        // are drawn while it loads. Several seeds keep one lucky draw from hiding a fault in the
        // rule.
        engine::Random::shared().seed(seed);
        GameScene* s = openLevel(1);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->candyAt(2, 4));
        // The pair to the left rules out colour 1 and the pair above rules out colour 2, so the
        // seed must make no difference here.
        EXPECT_EQ(s->candyAt(2, 4)->piece().type, 3) << "seed " << seed;
        for (int x = 0; x < 9; ++x) {
            for (int y = 0; y < 9; ++y) {
                Candy* c = s->candyAt(x, y);
                // Row 7 would break the limit, since its preset in column 7 has colour 4. Pieces
                // with a power or a non-basic type are left out as well.
                if (y != 7 && c && c->piece().power == POWER_NONE && c->piece().isBasicType()) {
                    EXPECT_LE(c->piece().type, 3) << x << "," << y;
                }
            }
        }
    }
}

TEST_F(FixtureLoadingTest, TheBoardTakesTheRoomBetweenThePanels) {
    // 480, 400, 568 and 350 points high.
    for (int pixelsHigh : {960, 800, 1136, 700}) {
        // The frame size has to be set before openLevel, which builds the layout from it.
        frameSize = engine::Size(640, static_cast<float>(pixelsHigh));
        GameScene* s = openLevel(1);
        ASSERT_NE(s, nullptr);
        // There are two pixels to a point, so the 640 pixel width is 320 points and 960 pixels of
        // height are 480.
        float H = pixelsHigh / 2.0f;
        SCOPED_TRACE(H);
        // The hud's position is taken as the lower edge of the upper panel, and the top of
        // layerBottom as the upper edge of the lower one; the board has to fit between these two
        // heights.
        float top = s->getChildByName("hud")->getPositionY();
        float bottom = s->layerBottom->getPositionY() + s->layerBottom->getContentSize().height;
        float scale = s->bottomLayer->getScale();
        EXPECT_LE(scale, 1.0f);
        EXPECT_FLOAT_EQ(s->bottomLayer->getPositionY(), (top + bottom) / 2)
            << "centred between the panels";
        // Nine cells of 35 points make 315. The content size stays in board units whatever the
        // scale, so cell positions don't depend on the screen.
        EXPECT_EQ(s->bottomLayer->getContentSize(), engine::Size(315, 315));
        // The frame keeps clear of the screen's sides and of both panels, and one of those limits
        // is what sizes the board.
        engine::Node* frame = s->bottomLayer->getChildByName("boardFrame");
        ASSERT_NE(frame, nullptr);
        // The bounding box is in the coordinates of the frame's parent, so its corners are
        // converted through bottomLayer; converting them through the frame would apply its own
        // transform twice.
        engine::Rect r = frame->getBoundingBox();
        engine::Vec2 lb = s->bottomLayer->convertToWorldSpace(r.origin);
        engine::Vec2 rt = s->bottomLayer->convertToWorldSpace({r.maxX(), r.maxY()});
        EXPECT_GE(lb.x, 4 - 0.01f);
        EXPECT_LE(rt.x, 316 + 0.01f);
        EXPECT_GE(lb.y, bottom + 6 - 0.01f);
        EXPECT_LE(rt.y, top - 6 + 0.01f);
        // With 4 points kept free on each side the frame can be at most 320 - 8 = 312 wide. For
        // the height the lower gap alone is enough, because the board is centred between the
        // panels.
        bool widthBound = std::abs(rt.x - lb.x - 312) < 0.05f,
             heightBound = std::abs(lb.y - bottom - 6) < 0.05f;
        EXPECT_TRUE(widthBound || heightBound) << "the board could be larger";
        // These layers are placed separately from bottomLayer, so each must be given the same
        // position and scale, or clipping, effects and scores would drift off the cells.
        for (engine::Node* n : {static_cast<engine::Node*>(s->boardClip.get()),
                                static_cast<engine::Node*>(s->effectLayer.get()),
                                static_cast<engine::Node*>(s->scoreLayer.get())}) {
            EXPECT_EQ(n->getPosition(), s->bottomLayer->getPosition());
            EXPECT_NEAR(n->getScale(), scale, 1e-5);
        }
    }
}

TEST_F(FixtureLoadingTest, ColumnsInUseAreCentred) {
    struct Case {
        int level;
        // Half the difference between the free columns on the right and on the left, times 35:
        // columns 0..6 leave two free on the right, so the board moves 2 * 35 / 2 = 35 to the
        // right. Columns 1..7 leave one on each side and need no shift.
        float shiftX;
    } cases[] = {{1, 0}, {2, 0}, {3, 35}};  // columns 0..8, 1..7, 0..6
    for (const Case& c : cases) {
        GameScene* s = openLevel(c.level);
        ASSERT_NE(s, nullptr);
        // The shift is in board units: on the screen it is scaled with the board.
        float x = 160 + c.shiftX * s->bottomLayer->getScale();
        EXPECT_FLOAT_EQ(s->bottomLayer->getPositionX(), x) << "level " << c.level;
        EXPECT_FLOAT_EQ(s->boardClip->getPositionX(), x);
        EXPECT_FLOAT_EQ(s->scoreLayer->getPositionX(), x);
    }
}

TEST_F(FixtureLoadingTest, PortalsAndFruitExits) {
    GameScene* s = openLevel(3);
    ASSERT_NE(s, nullptr);
    // The portal set sits at first GID 80: local ids 2, 3 are pair 0; 4, 5 pair 1; 1 is nothing.
    EXPECT_EQ(s->cells().portals[0].entrance, (board::CellPos{2, 5}));
    // The two halves of a pair needn't share a column: pair 0 leads from column 2 to 6 and pair 1
    // from 3 to 5. Pair k has local ids 2k + 2 and 2k + 3.
    EXPECT_EQ(s->cells().portals[0].exit, (board::CellPos{6, 3}));
    EXPECT_EQ(s->cells().portals[1].entrance, (board::CellPos{3, 5}));
    EXPECT_EQ(s->cells().portals[1].exit, (board::CellPos{5, 3}));
    // Slots without a pair hold {-1, -1}, which is no cell of the board, so they can't be mistaken
    // for a portal at (0, 0).
    for (int k = 2; k < 9; ++k)
        EXPECT_EQ(s->cells().portals[k].entrance, (board::CellPos{-1, -1})) << k;
    EXPECT_EQ(s->cells().markers[2][5], MARKER_PORTAL_IN);
    EXPECT_EQ(s->cells().markers[6][3], MARKER_PORTAL_OUT);
    EXPECT_EQ(s->cells().markers[3][5], MARKER_PORTAL_IN);
    EXPECT_EQ(s->cells().markers[5][3], MARKER_PORTAL_OUT);
    EXPECT_EQ(s->cells().markers[4][5], MARKER_NONE);
    EXPECT_FALSE(s->transLayer->isVisible());

    // Entrances 8 below the cell centre, exits 8 above, fruit exits half their height below.
    std::multiset<std::pair<float, float>> expected = {
        {87.5f, 192.5f - 8}, {227.5f, 122.5f + 8}, {122.5f, 192.5f - 8}, {192.5f, 122.5f + 8}};
    // The exit's height is read from the same sprite frame, so the expected position follows the
    // picture if its size changes.
    engine::RefPtr<engine::Sprite> exit = engine::Sprite::createWithSpriteFrameName("fruitEnd.png");
    ASSERT_TRUE(exit);
    for (int x = 0; x < 3; ++x)
        expected.insert({GameScene::xyToBoxPos(x, 0).x, 17.5f - exit->getContentSize().height / 2});
    // The floats are compared exactly, without a tolerance. The whole set is compared, so an extra
    // or missing sprite fails as well as a misplaced one.
    EXPECT_EQ(markerSprites(*s), expected);
    EXPECT_EQ(s->cells().markers[0][0], MARKER_FRUIT_END);
}

TEST_F(FixtureLoadingTest, LevelValuesFromTheRecord) {
    GameScene* s = openLevel(3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->goals().fruitTotal[0], 4);
    EXPECT_EQ(s->goals().fruitTotal[1], 3);
    // The division is on integers: 4 + 3 = 7 fruits give 7 / 5 = 1, plus 1 is 2. The board then
    // starts with exactly that many.
    EXPECT_EQ(s->goals().fruitOnBoardMin, 2);  // 7 / 5 + 1
    EXPECT_EQ(s->goals().fruitOnBoard, 2);
    EXPECT_EQ(s->goals().movesLeft, 25);
    EXPECT_EQ(s->colorCount, 4);

    s = openLevel(5);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->goals().targetLeft[0], 10);
    EXPECT_EQ(s->goals().targetLeft[1], 3);
    // The same formula never gives less than 1: any total below 5 divides to 0, so a level with
    // another kind of goal still has a minimum of 1.
    EXPECT_EQ(s->goals().fruitOnBoardMin, 1);
}

TEST_F(FixtureLoadingTest, TheGoalPanelOfTheLevelsKindIsShown) {
    struct Case {
        int level;
        const char* panel;  // a timed level shows the score it must reach
        const char* leftStep;
    } cases[] = {{1, "score", "20"},
                 {2, "ice", "25"},
                 {3, "fruit", "25"},
                 {4, "score", "02:00"},
                 {5, "ration", "25"}};
    for (const Case& c : cases) {
        GameScene* s = openLevel(c.level);
        ASSERT_NE(s, nullptr);
        SCOPED_TRACE(c.level);
        // The name is wrapped in std::string because == on two char pointers would compare
        // addresses, not text.
        EXPECT_EQ(s->layerTargetScore->isVisible(), std::string(c.panel) == "score");
        EXPECT_EQ(s->layerTargetIce->isVisible(), std::string(c.panel) == "ice");
        EXPECT_EQ(s->layerTargetFruit->isVisible(), std::string(c.panel) == "fruit");
        EXPECT_EQ(s->layerTargetRation->isVisible(), std::string(c.panel) == "ration");
        // The same label serves both kinds of limit: a plain number of moves, or minutes and
        // seconds on the timed level.
        EXPECT_EQ(s->lbLeftStep->getString(), c.leftStep);
    }
    // Two collection targets: their picture and count slots are shown, the third slot is hidden.
    GameScene* s = openLevel(5);
    ASSERT_NE(s, nullptr);
    // Each slot takes two neighbouring tags, so two targets use tags 0 to 3, and tags 4 and 5
    // belong to the hidden third slot.
    for (int tag = 0; tag < 6; ++tag)
        EXPECT_EQ(s->layerTargetRation->getChildByTag(tag)->isVisible(), tag < 4) << tag;
    EXPECT_FLOAT_EQ(s->layerTargetRation->getChildByTag(0)->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(s->layerTargetRation->getChildByTag(2)->getScale(), 0.5f);
}

TEST_F(FixtureLoadingTest, ScoreLabelOnEveryBoardCell) {
    GameScene* s = openLevel(2);  // 7 columns with one hole: 62 cells
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->scoreLayer->getChildrenCount(), 62u);
    // A label's tag is x * 9 + y, so cell (3, 5) has tag 32. The hole at (4, 4) would be tag 40,
    // and no label may exist there.
    engine::Node* label = s->scoreLayer->getChildByTag(3 * 9 + 5);
    ASSERT_NE(label, nullptr);
    // Labels are made in advance for the cells and stay hidden until there is something to show.
    EXPECT_FALSE(label->isVisible());
    EXPECT_EQ(label->getPosition(), GameScene::xyToBoxPos(3, 5));
    EXPECT_EQ(s->scoreLayer->getChildByTag(4 * 9 + 4), nullptr);
    // The stencil has one child per board cell too, so the hole has no shape of its own in the
    // clipping area.
    EXPECT_EQ(s->boardStencil->getChildrenCount(), 62u);
}

}  // namespace
