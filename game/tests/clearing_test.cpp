// Hitting cells (scores, ice, blockers, locks, neighbours, goal counters) and the specials'
// effects, alone, chained and combined.
#include <cstdio>
#include <functional>
#include <set>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "move_test_support.h"

namespace {

using namespace movetest;
using namespace play;

// Fixture for hits and special effects. It makes put() public because the case tables call it
// through a ClearingTest reference from lambdas inside the test bodies. Those bodies belong to
// derived classes, and C++ does not let a derived class use a protected member through a reference
// to its base.
class ClearingTest : public MoveTest {
public:
    using MoveTest::put;

protected:
    void TearDown() override {
        // The sink writes to pops through this, so it is removed before the fixture is torn down.
        engine::setLogSink({});
        MoveTest::TearDown();
    }
    // Records the specials' log lines ("popH x: ..."), in order.
    void recordPops() {
        // The new sink adds to pops without emptying it, so a test that records more than once has
        // to clear the list itself.
        engine::setLogSink(
            [this](engine::LogPriority, const std::string&, const std::string& line) {
                // rfind with position 0 can match at the start of the line alone, which makes it a
                // "begins with" test. Lines that contain "thisX" are left out although they begin
                // with "pop".
                if (line.rfind("pop", 0) == 0 && line.find("thisX") == std::string::npos)
                    pops.push_back(line);
            });
    }
    std::vector<std::string> pops;
};

// One piece placed above the middle of a line of three, and what the line does to it. Cells are
// written as type:power, with "." for an empty one, so "100:-2" is type 100 with the blocking
// power.
struct NeighbourCase {
    const char* name;
    int type, power;
    std::string after;  // the neighbour's cell after the line
    int extraScore;     // added to the line's own 3 * 60 + 60
    // A value other than 0 arms a booster. The last case shows that the neighbour is then spared:
    // the same blocker that otherwise goes for 1060 stays and adds nothing.
    int propType = 0;
};

// The line itself is worth 240, so a removed blocker gives 240 + 1060 = 1300. Peeling a layer off
// a thicker blocker adds nothing here, while a direct hit pays 1060 for it. A lock does not open
// from a neighbour, but a cover does: the locked and covered piece loses its cover and keeps its
// lock.
TEST_F(ClearingTest, MatchedPieceDamagesItsNeighbours) {
    const std::vector<NeighbourCase> cases = {
        {"last blocker layer", TYPE_BLOCKER, POWER_BLOCK, ".", 1060},
        {"blocker with two layers", 101, POWER_BLOCK, "100:-2", 0},
        {"blocker with five layers", 104, POWER_BLOCK, "103:-2", 0},
        {"chocolate", TYPE_CHOCOLATE, POWER_BLOCK, ".", 1060},
        {"movable blocker", TYPE_MOVABLE_BLOCKER, POWER_BLOCK, ".", 60},
        {"locked piece", 3, POWER_LOCK, "3:101", 0},
        {"covered piece", 3, POWER_COVER, "3:0", 1060},
        {"locked and covered piece", 3, POWER_LOCK_COVER, "3:101", 1060},
        {"awake bear", TYPE_BEAR, POWER_BLOCK, "109:20", 0},
        {"fruit", TYPE_FRUIT_XR, POWER_NONE, "11:0", 0},
        {"chocolate source", TYPE_CHOCOLATE_SOURCE, POWER_BLOCK, "107:-2", 0},
        {"machine", TYPE_MACHINE, POWER_BLOCK, "110:-2", 0},
        {"booster armed", TYPE_BLOCKER, POWER_BLOCK, "100:-2", 0, 1},
    };
    for (const NeighbourCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open());
        layout({"111"});
        put(1, 1, c.type, c.power);
        scene->m_propType = c.propType;
        const int scoreBefore = scene->goals().score;

        ASSERT_TRUE(scene->getResult(scene->candyAt(1, 0), 1));

        EXPECT_EQ(code(scene->candyAt(1, 1)), c.after);
        EXPECT_EQ(scene->goals().score - scoreBefore, 240 + c.extraScore);
        if (c.type == TYPE_BEAR) {
            // The awake bear is not removed. The hit changes its power from the blocking one to 20
            // and leaves its state counter at 3.
            EXPECT_EQ(scene->candyAt(1, 1)->piece().stateCounter, 3);
        }
        // The flag must be set by the chocolate case and by no other case in the table, so each
        // open() has to start with it cleared.
        EXPECT_EQ(scene->qklRemoved, c.type == TYPE_CHOCOLATE);
    }
}

// The contents of a box are drawn at random, so the test plays twelve rounds and collects the
// types it sees. Each must be one of the five listed below, and at least two different ones must
// turn up, which a box with fixed contents would fail.
TEST_F(ClearingTest, MatchedPieceOpensABoxIntoABlockerChocolateOrMovableBlocker) {
    std::set<int> seen;
    for (int round = 0; round < 12; ++round) {
        ASSERT_TRUE(open());
        // Rows are given from the top down, so the last string is y = 0. The line lies at the
        // bottom and the box goes above its middle piece.
        layout({"...", "111"});
        put(1, 1, TYPE_BOX, POWER_BLOCK);
        ASSERT_TRUE(scene->getResult(scene->candyAt(1, 0), 1));
        Candy* box = scene->candyAt(1, 1);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->piece().power, POWER_BLOCK);
        seen.insert(box->piece().type);
    }
    for (int t : seen) EXPECT_TRUE(t == 99 || t == 100 || t == 101 || t == 102 || t == 106) << t;
    EXPECT_GT(seen.size(), 1u);
}

// One piece hit directly by removeCandy(). Unlike extraScore above, score is the whole amount for
// the hit.
struct DirectHitCase {
    const char* name;
    int type, power;
    std::string after;
    int score;
    bool moving = false;
};

// A plain removal is worth 60, and breaking a layer, lock or cover adds 1000. The countdown bomb
// gives 3060. Blockers of types 101 and 102 lose one layer and stay, but 103, 104 and the box
// leave the board at once for 60. A piece still marked as moving is neither changed nor scored.
TEST_F(ClearingTest, DirectHitScoresAndChangesThePiece) {
    const std::vector<DirectHitCase> cases = {
        {"plain", 3, POWER_NONE, ".", 60},
        {"last blocker layer", TYPE_BLOCKER, POWER_BLOCK, ".", 1060},
        {"blocker with two layers", 101, POWER_BLOCK, "100:-2", 1060},
        {"blocker with three layers", 102, POWER_BLOCK, "101:-2", 1060},
        {"blocker with four layers", 103, POWER_BLOCK, ".", 60},
        {"blocker with five layers", 104, POWER_BLOCK, ".", 60},
        {"box", TYPE_BOX, POWER_BLOCK, ".", 60},
        {"chocolate", TYPE_CHOCOLATE, POWER_BLOCK, ".", 1060},
        {"locked", 3, POWER_LOCK, "3:0", 1060},
        {"covered", 3, POWER_COVER, "3:0", 1060},
        {"locked and covered", 3, POWER_LOCK_COVER, "3:101", 1060},
        {"countdown bomb", 3, POWER_DL, ".", 3060},
        {"still falling", 3, POWER_NONE, "3:0", 0, true},
    };
    for (const DirectHitCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open());
        put(4, 4, c.type, c.power, 5);
        scene->candyAt(4, 4)->piece().moving = c.moving;
        const int scoreBefore = scene->goals().score, removedBefore = scene->removedCount;

        EXPECT_EQ(scene->removeCandy(4, 4, true), c.score);

        EXPECT_EQ(code(scene->candyAt(4, 4)), c.after);
        EXPECT_EQ(scene->goals().score - scoreBefore, c.score);
        // A piece that loses a layer, a lock or a cover but stays on the board does not count as
        // removed.
        EXPECT_EQ(scene->removedCount - removedBefore, c.after == "." ? 1 : 0);
        EXPECT_EQ(scene->pendingBombRefills, c.power == POWER_DL ? 1 : 0);
    }
}

// The cell value is one more than the ice layers left: 3 is double ice, 2 single and 1 none. The
// hits pay 60 + 2000, then 60 + 1000, then a bare 60. iceLeft counts layers, so it falls by 2 over
// the three hits.
TEST_F(ClearingTest, EachHitPeelsOneLayerOfIce) {
    ASSERT_TRUE(open(kIce));
    ASSERT_EQ(scene->cells().ice[0][0], 3);
    const int jelly = scene->goals().iceLeft;
    // The tile layer has its own row numbering, so the board's y is converted before the lookup.
    const engine::Vec2 tile(0, float(GameScene::posYToTileCoorY(0)));

    EXPECT_EQ(scene->removeCandy(0, 0, true), 2060);
    EXPECT_EQ(scene->cells().ice[0][0], 2);
    EXPECT_EQ(scene->iceLayer->getTileGIDAt(tile), 4u);
    // The hit before took the piece away as well as a layer of ice, so a new one is needed for the
    // next hit.
    put(0, 0, 3);
    EXPECT_EQ(scene->removeCandy(0, 0, true), 1060);
    EXPECT_EQ(scene->cells().ice[0][0], 1);
    EXPECT_EQ(scene->iceLayer->getTileGIDAt(tile), 0u);
    put(0, 0, 3);
    EXPECT_EQ(scene->removeCandy(0, 0, true), 60);
    EXPECT_EQ(scene->goals().iceLeft, jelly - 2);

    // A locked piece on single ice: the lock and the ice go, the piece stays.
    put(4, 0, 3, POWER_LOCK);
    // 60 for the hit, 1000 for the lock and 1000 for the ice make 2060.
    EXPECT_EQ(scene->removeCandy(4, 0, true), 2060);
    EXPECT_EQ(scene->cells().ice[4][0], 1);
    EXPECT_EQ(code(scene->candyAt(4, 0)), "3:0");
}

TEST_F(ClearingTest, TimePieceAddsFiveSecondsOutsideTheBonus) {
    for (int bonus : {0, 1}) {
        ASSERT_TRUE(open());
        scene->bonusPhase = bonus;
        put(4, 4, 3, POWER_TIME);
        const int before = scene->goals().secondsLeft;
        scene->removeCandy(4, 4, false);
        EXPECT_EQ(scene->goals().secondsLeft - before, bonus ? 0 : 5) << "bonus " << bonus;
    }
}

// The entries of decrease match the indexes of targetLeft on the kCollect level, so one piece can
// lower several targets.
struct TargetCase {
    const char* name;
    int type, power, stateCounter;
    std::array<int, 4> decrease;  // colour 1, striped, colour bomb, area bomb
};

// A row striped piece of colour 1 counts twice, as its colour and as a striped piece. Nothing is
// counted for a piece that only loses its lock, as it stays on the board, nor for an area bomb in
// its second stage, marked by a state counter of 1.
TEST_F(ClearingTest, RemovedPiecesCountTowardsCollectionTargets) {
    const std::vector<TargetCase> cases = {
        {"colour 1", 1, POWER_NONE, 0, {1, 0, 0, 0}},
        {"other colour", 3, POWER_NONE, 0, {0, 0, 0, 0}},
        {"column striped", 3, POWER_S, 0, {0, 1, 0, 0}},
        {"row striped of colour 1", 1, POWER_H, 0, {1, 1, 0, 0}},
        {"colour bomb", 3, POWER_CS, 0, {0, 0, 1, 0}},
        {"area bomb", 3, POWER_BZ, 0, {0, 0, 0, 1}},
        {"second-stage area bomb", 3, POWER_BZ, 1, {0, 0, 0, 0}},
        {"lock only broken", 1, POWER_LOCK, 0, {0, 0, 0, 0}},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open(kCollect));
        put(4, 4, c.type, c.power);
        scene->candyAt(4, 4)->piece().stateCounter = c.stateCounter;
        int before[4];
        // Copied because removeCandy() changes the counters in place.
        std::copy(scene->goals().targetLeft, scene->goals().targetLeft + 4, before);
        scene->removeCandy(4, 4, false);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(before[i] - scene->goals().targetLeft[i], c.decrease[size_t(i)]) << i;
    }
}

// A board set-up, the special to fire and the cells it must hit. In the pictures the top string is
// y = 8 and the bottom one y = 0, as the corner bomb at (0,0) shows.
struct EffectCase {
    const char* name;
    std::function<void(ClearingTest&)> setUp;
    std::function<void(GameScene&)> fire;
    std::string hits;
};

TEST_F(ClearingTest, EffectsHitTheirCells) {
    const std::vector<EffectCase> cases = {
        {"row striped", [](ClearingTest& t) { t.put(3, 4, 1, POWER_H); },
         [](GameScene& s) { s.popH(3, 4); },
         boardPicture({".........", ".........", ".........", ".........", "xxxxxxxxx", ".........",
                       ".........", ".........", "........."})},
        {"column striped", [](ClearingTest& t) { t.put(3, 4, 1, POWER_S); },
         [](GameScene& s) { s.popS(3, 4); },
         boardPicture({"...x.....", "...x.....", "...x.....", "...x.....", "...x.....", "...x.....",
                       "...x.....", "...x.....", "...x....."})},
        {"row striped fires a column striped in its row",
         [](ClearingTest& t) {
             t.put(0, 4, 1, POWER_H);
             t.put(6, 4, 2, POWER_S);
         },
         [](GameScene& s) { s.popH(0, 4); },
         boardPicture({"......x..", "......x..", "......x..", "......x..", "xxxxxxxxx", "......x..",
                       "......x..", "......x..", "......x.."})},
        {"area bomb", [](ClearingTest& t) { t.put(4, 4, 1, POWER_BZ); },
         [](GameScene& s) { s.popBZ(4, 4); },
         boardPicture({".........", ".........", ".........", "...xxx...", "...xxx...", "...xxx...",
                       ".........", ".........", "........."})},
        {"area bomb in the corner", [](ClearingTest& t) { t.put(0, 0, 1, POWER_BZ); },
         [](GameScene& s) { s.popBZ(0, 0); },
         boardPicture({".........", ".........", ".........", ".........", ".........", ".........",
                       ".........", "xx.......", "xx......."})},
        {"area bomb fires a row striped at its edge",
         [](ClearingTest& t) {
             t.put(4, 4, 1, POWER_BZ);
             // (5,5) is the corner of the blast around (4,4), which covers x and y from 3 to 5.
             // The striped piece is still reached and adds its full row, y = 5.
             t.put(5, 5, 2, POWER_H);
         },
         [](GameScene& s) { s.popBZ(4, 4); },
         boardPicture({".........", ".........", ".........", "xxxxxxxxx", "...xxx...", "...xxx...",
                       ".........", ".........", "........."})},
        {"row striped leaves fruit, bear, machine, chocolate source and the time piece",
         [](ClearingTest& t) {
             t.put(0, 4, 1, POWER_H);
             // The pieces at x = 1 to 5 are passed over, yet the row goes on behind them: the
             // thick blocker at x = 6 and the plain pieces at 7 and 8 are hit.
             t.put(1, 4, TYPE_FRUIT_XR, POWER_NONE);
             t.put(2, 4, TYPE_BEAR, POWER_BLOCK);
             t.put(3, 4, TYPE_MACHINE, POWER_BLOCK);
             t.put(4, 4, TYPE_CHOCOLATE_SOURCE, POWER_BLOCK);
             t.put(5, 4, 3, POWER_TIME);
             t.put(6, 4, 104, POWER_BLOCK);
         },
         [](GameScene& s) { s.popH(0, 4); },
         boardPicture({".........", ".........", ".........", ".........", "x.....xxx", ".........",
                       ".........", ".........", "........."})},
    };
    for (const EffectCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open());
        c.setUp(*this);
        // Taken after the set-up so that the placed specials are part of the comparison, and
        // before firing, since hits() judges the board by the pieces that stood there.
        Before before = snapshot();
        c.fire(*scene);
        EXPECT_EQ(hits(before), c.hits);
    }
}

// The row reaches (4,4) first, and that column sets off the area bomb at (4,7) before the row goes
// on to (7,4). If the row finished before its chained specials fired, the second popS would be
// logged ahead of popBZ.
TEST_F(ClearingTest, ChainedSpecialsFireDepthFirst) {
    ASSERT_TRUE(open());
    put(0, 4, 1, POWER_H);
    put(4, 4, 2, POWER_S);
    put(4, 7, 3, POWER_BZ);
    put(7, 4, 5, POWER_S);
    recordPops();
    scene->popH(0, 4);
    EXPECT_EQ(pops,
              (std::vector<std::string>{"popH x: 0, y: 4, type: 1", "popS x: 4, y: 4, type: 2",
                                        "popBZ x: 4, y: 7, type: 3", "popS x: 7, y: 4, type: 5"}));
}

TEST_F(ClearingTest, AreaBombLeavesABlinkingSecondStageThatExplodesOnceMoreWhenMatched) {
    ASSERT_TRUE(open(kCollect));
    put(4, 4, 1, POWER_BZ);
    const int areaTarget = scene->goals().targetLeft[3];
    scene->popBZ(4, 4);

    // The bomb scores its target in the first stage and stays on its cell with the same colour and
    // power, now with a state counter of 1. It is also entered in pendingAreaBombs.
    ASSERT_EQ(scene->pendingAreaBombs.size(), 1u);
    RefPtr<Candy> second = scene->pendingAreaBombs[0];
    EXPECT_EQ(scene->candyAt(4, 4), second.get());
    EXPECT_EQ(code(second.get()), "1:1");
    EXPECT_EQ(second->piece().stateCounter, 1);
    EXPECT_NE(second->getActionByTag(GameScene::kSecondStageBlinkTag), nullptr);
    EXPECT_EQ(scene->goals().targetLeft[3], areaTarget - 1);

    // A line through the second stage fires it early: that is its last explosion, it leaves no
    // further second stage (one would be matched again by the next landing, and so on).
    put(2, 4, 1);
    put(3, 4, 1);
    Before before = snapshot();
    ASSERT_TRUE(scene->getResult(scene->candyAt(3, 4), 1));
    // The first blast has already emptied the cells around (4,4), so the second finds no more than
    // the line's own three pieces, x = 2 to 4.
    EXPECT_EQ(hits(before),
              boardPicture({".........", ".........", ".........", ".........", "..xxx....",
                            ".........", ".........", ".........", "........."}));
    // The fired bomb keeps its entry in the list. Whether an entry still counts is decided by
    // isObjectValid(), so code that walks the list has to ask it.
    ASSERT_EQ(scene->pendingAreaBombs.size(), 1u);
    EXPECT_FALSE(scene->isObjectValid(scene->pendingAreaBombs[0].get()))
        << "the fired one is off the board";
    EXPECT_EQ(scene->candyAt(4, 4), nullptr);
    EXPECT_EQ(scene->goals().targetLeft[3], areaTarget - 1)
        << "second stages are no collection target";
}

TEST_F(ClearingTest, SecondStagesHittingEachOtherAllGoAndLeaveNoNewOnes) {
    ASSERT_TRUE(open());
    // A block of second stages, as a cascade of area bombs leaves them, and a first-stage bomb
    // next to it.
    for (int x = 2; x <= 5; ++x)
        for (int y = 3; y <= 4; ++y) {
            // Neighbouring cells differ by 1 in x + y, so their colours differ too and the block
            // of eight holds no line of its own.
            put(x, y, 1 + (x + y) % 3, POWER_BZ);
            scene->candyAt(x, y)->piece().stateCounter = 1;
            scene->pendingAreaBombs.push_back(scene->candyAt(x, y));
        }
    put(6, 4, 2, POWER_BZ);
    // The blast around (6,4) reaches x = 5, and from there the second stages set each other off
    // across the block. The fired bomb itself was in its first stage, so it alone may leave a
    // second one.
    scene->popBZ(6, 4);
    int bombs = 0;
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y)
            if (Candy* c = scene->candyAt(x, y); c && c->piece().power == POWER_BZ) {
                ++bombs;
                EXPECT_EQ(x, 6) << "only the first-stage bomb leaves a second stage";
                EXPECT_EQ(y, 4);
            }
    EXPECT_EQ(bombs, 1);
    scene->poping = true;
    scene->clearResult(1);
    ASSERT_TRUE(settle()) << "the cascade ends";
    for (auto& b : scene->pendingAreaBombs) EXPECT_FALSE(scene->isObjectValid(b.get()));
}

TEST_F(ClearingTest, ColourBombHitsEveryPieceOfItsColourAfterItsSparksAndThenCostsAMove) {
    ASSERT_TRUE(open());
    put(4, 4, 1, POWER_CS);
    const int steps = scene->goals().movesLeft;
    Before before = snapshot();
    scene->popCS(4, 4, 5);

    wait(0.2);  // sparks on their way
    EXPECT_TRUE(before.pieces[4][4]->piece().leaving());
    // A target taken off before its spark arrives is not acted on, nor what stands there now.
    RefPtr<Candy> early = before.pieces[0][1];
    ASSERT_EQ(early->piece().type, 5);
    scene->removeCandy(0, 1);
    put(0, 1, 2, POWER_S);
    // The newcomer is striped on purpose. If the spark acted on the cell instead of on its
    // original target, it would set off column 0 and hit pieces of other colours, which the loop
    // below would catch.
    RefPtr<Candy> newcomer = scene->candyAt(0, 1);

    wait(0.15);
    int hitCount = 0;
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            const RefPtr<Candy>& p = before.pieces[x][y];
            if (p->piece().type == 5) {
                ++hitCount;
                EXPECT_TRUE(p->piece().leaving()) << x << "," << y;
            } else if (x != 4 || y != 4) {
                EXPECT_FALSE(p->piece().leaving()) << x << "," << y;
            }
        }
    EXPECT_GT(hitCount, 10);
    EXPECT_FALSE(newcomer->piece().leaving());
    EXPECT_EQ(scene->goals().movesLeft, steps);
    wait(0.1);
    EXPECT_EQ(scene->goals().movesLeft, steps - 1);
}

// popH() is called directly and not through a swap, so the one move lost comes from the colour
// bomb. The colour it clears is drawn at random, so the log line is compared up to "otherType: "
// and no further.
TEST_F(ClearingTest, ColourBombFiredByAStripedRowCostsOneMoreMove) {
    ASSERT_TRUE(open());
    put(0, 4, 1, POWER_H);
    put(5, 4, 1, POWER_CS);
    const int steps = scene->goals().movesLeft;
    recordPops();
    scene->popH(0, 4);
    ASSERT_EQ(pops.size(), 2u);
    EXPECT_EQ(pops[1].rfind("popCS x: 5, y: 4, otherType: ", 0), 0u) << pops[1];
    wait(0.45);
    EXPECT_EQ(scene->goals().movesLeft, steps - 1);
}

// A colour bomb another effect sets off clears a colour of the level drawn at random
// (board/colour_bomb.h), not always the same one.
TEST_F(ClearingTest, ColourBombFiredByAStripedRowTakesARandomColourOfTheLevel) {
    std::set<int> colours;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        // Seeded before open(), so that whatever the level draws at random is repeatable for each
        // seed too.
        engine::Random::shared().seed(seed);
        ASSERT_TRUE(open());
        put(0, 4, 1, POWER_H);
        put(5, 4, 1, POWER_CS);
        recordPops();
        pops.clear();
        scene->popH(0, 4);
        ASSERT_EQ(pops.size(), 2u) << "seed " << seed;
        int x = 0, y = 0, colour = 0;
        // sscanf returns how many values it read, so 3 means that the line has the expected form
        // and colour was set.
        ASSERT_EQ(
            std::sscanf(pops[1].c_str(), "popCS x: %d, y: %d, otherType: %d", &x, &y, &colour), 3)
            << pops[1];
        EXPECT_GE(colour, 1) << "seed " << seed;
        EXPECT_LE(colour, scene->colorCount) << "seed " << seed;
        colours.insert(colour);
        // The sink is removed before the board settles, so specials that fire in the cascade are
        // not recorded. Settling lets the sparks and the refill finish before the next round opens
        // a level.
        engine::setLogSink({});
        ASSERT_TRUE(settle());
    }
    EXPECT_GE(colours.size(), 3u) << "eight seeds, one colour each";
}

// Two specials swapped together: aPower is the dragged piece on (4,4), bPower the one on (5,4).
// extra may be null, and seconds is how long the effect needs before its hits can be compared.
struct ComboCase {
    const char* name;
    int level;
    int aPower, bPower;
    std::function<void(ClearingTest&)> extra;
    double seconds;
    std::string hits;
    int target;  // index of the level's collection target for this combination
};

// The dragged piece a starts on (4,4) and is swapped right, so the origin is (5,4).
TEST_F(ClearingTest, TwoSpecialsSwappedTogetherCombine) {
    // The areas centre on (5,4). Two striped pieces clear column 5 and row 4, and two area bombs a
    // 5 by 5 block, x = 3 to 7 and y = 2 to 6. An area bomb with a striped piece clears three rows
    // and three columns. A colour bomb with a striped piece makes the pieces of that colour fire
    // lines: here (1,1) clears its column and (7,7) its row.
    const std::vector<ComboCase> cases = {
        {"two striped", kComboTargets, POWER_S, POWER_H, nullptr, 0.3,
         boardPicture({".....x...", ".....x...", ".....x...", ".....x...", "xxxxxxxxx", ".....x...",
                       ".....x...", ".....x...", ".....x..."}),
         0},
        {"two colour bombs", kComboTargets, POWER_CS, POWER_CS, nullptr, 0.3,
         boardPicture({"xxxxxxxxx", "xxxxxxxxx", "xxxxxxxxx", "xxxxxxxxx", "xxxxxxxxx", "xxxxxxxxx",
                       "xxxxxxxxx", "xxxxxxxxx", "xxxxxxxxx"}),
         1},
        {"two area bombs", kComboTargets, POWER_BZ, POWER_BZ, nullptr, 0.3,
         boardPicture({".........", ".........", "...xxxxx.", "...xxxxx.", "...xxxxx.", "...xxxxx.",
                       "...xxxxx.", ".........", "........."}),
         2},
        {"colour bomb and striped", kComboTargets2, POWER_CS, POWER_S,
         [](ClearingTest& t) {
             t.put(1, 1, 1);
             t.put(7, 7, 1);
         },
         0.3,
         boardPicture({".x.......", "xxxxxxxxx", ".x.......", ".x.......", ".x..xx...", ".x.......",
                       ".x.......", ".x.......", ".x......."}),
         0},
        {"area bomb and striped", kComboTargets2, POWER_H, POWER_BZ, nullptr, 1.1,
         boardPicture({"....xxx..", "....xxx..", "....xxx..", "xxxxxxxxx", "xxxxxxxxx", "xxxxxxxxx",
                       "....xxx..", "....xxx..", "....xxx.."}),
         1},
    };
    for (const ComboCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open(c.level));
        put(4, 4, 1, c.aPower);
        put(5, 4, 1, c.bPower);
        if (c.extra) c.extra(*this);
        const int steps = scene->goals().movesLeft, target = scene->goals().targetLeft[c.target];
        // Taken before the swap, so the two specials are compared as they stood on their starting
        // cells.
        Before before = snapshot();

        swapNow(4, 4, 'r');
        wait(c.seconds);

        EXPECT_EQ(hits(before), c.hits);
        EXPECT_EQ(scene->goals().targetLeft[c.target], target - 1);
        // The swap and its effect cost one move together, also where a colour bomb takes part. The
        // swap forms no ordinary line in these cases and must still be accepted, hence no error
        // sound.
        EXPECT_EQ(scene->goals().movesLeft, steps - 1);
        EXPECT_FALSE(played("swap_error.wav"));
        ASSERT_TRUE(settle());
    }
}

// The two bombs have different colours so that the test can tell which one survives: "2:1" is the
// dragged piece, now on (5,4). The big second stage is kept in a list of its own, and the list for
// ordinary ones stays empty.
TEST_F(ClearingTest, TwoAreaBombsLeaveABigSecondStageOnTheOrigin) {
    ASSERT_TRUE(open(kComboTargets));
    put(4, 4, 2, POWER_BZ);
    put(5, 4, 1, POWER_BZ);
    swapNow(4, 4, 'r');
    ASSERT_EQ(scene->pendingBigAreaBombs.size(), 1u);
    Candy* big = scene->pendingBigAreaBombs[0].get();
    EXPECT_EQ(code(big), "2:1") << "the dragged piece's colour";
    EXPECT_EQ(big->piece().stateCounter, 1);
    EXPECT_EQ(big->getX(), 5);
    EXPECT_TRUE(scene->pendingAreaBombs.empty());
}

// Colour 3, that of the colour bomb, must be hit for each seed, and at most one other colour with
// it. The limit is "at most two", so a draw that gives colour 3 again is accepted.
TEST_F(ClearingTest, AreaBombWithColourBombHitsTheBombsColourAndOneRandomColour) {
    for (uint64_t seed : {1, 2, 3, 4}) {
        engine::Random::shared().seed(seed);
        ASSERT_TRUE(open(kComboTargets));
        put(4, 4, 1, POWER_BZ);
        put(5, 4, 3, POWER_CS);
        const int target = scene->goals().targetLeft[3];
        Before before = snapshot();
        swapNow(4, 4, 'r');

        std::set<int> hitColours;
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) {
                const RefPtr<Candy>& p = before.pieces[x][y];
                // The two swapped pieces leave because they were used up. Counting them would put
                // the area bomb's own colour 1 among the hit colours.
                if ((x == 4 || x == 5) && y == 4) continue;
                if (p->piece().leaving()) hitColours.insert(p->piece().type);
            }
        ASSERT_TRUE(hitColours.count(3)) << "seed " << seed;
        ASSERT_LE(hitColours.size(), 2u) << "seed " << seed;
        // The first pass collects the colours that were hit. This second one checks that no piece
        // of those colours was spared, so a partly cleared colour fails.
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) {
                const RefPtr<Candy>& p = before.pieces[x][y];
                if (hitColours.count(p->piece().type)) {
                    EXPECT_TRUE(p->piece().leaving()) << x << "," << y;
                }
            }
        EXPECT_EQ(scene->goals().targetLeft[3], target - 1);
        ASSERT_TRUE(settle());
    }
}

}  // namespace
