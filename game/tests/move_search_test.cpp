// The move search on boards laid out piece by piece: which swap is hinted, how the hint blinks,
// and what happens on a board without a move (banner, shuffle, the fifth failure loses).
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "data/game_data.h"
#include "engine/base/log.h"
#include "scene_harness.h"

namespace {

using namespace play;

struct Cell {
    int x, y;
    bool operator==(const Cell&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Cell& c) {
    return out << "(" << c.x << "," << c.y << ")";
}

class MoveSearchTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        data::GameData::getInstance()->setGuideLevel(999);
        overlay(scenetest::fixturePath("elements"));
        engine::setLogSink([this](engine::LogPriority, const std::string&,
                                  const std::string& line) { logLines.push_back(line); });
        ASSERT_NE(openLevel(1), nullptr);
    }
    void TearDown() override {
        engine::setLogSink({});
        SceneTest::TearDown();
    }

    // Colours 1..5 with no two equal pieces one or two cells apart in a row or a column: no
    // swap makes a line, and colour 6 is free for the patterns a test lays.
    static int baseColour(int x, int y) { return 1 + (x + 2 * y) % 5; }
    void fillWithoutMoves() {
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) put(x, y, baseColour(x, y));
    }
    void fillWith(int type, int power) {
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) put(x, y, type, power);
    }
    std::vector<Cell> hinted() const {
        std::vector<Cell> out;
        for (int i = 0; i < 3; ++i)
            if (Candy* c = scene->promptSlots[i].get()) out.push_back({c->getX(), c->getY()});
        return out;
    }
    int count(const std::string& line) const {
        int n = 0;
        for (const std::string& l : logLines) n += l == line;
        return n;
    }
    size_t banners() const { return scene->overlayLayer->getChildren().size(); }

    std::vector<std::string> logLines;
};

struct PatternCase {
    int pattern;
    Cell a, second, third;
};

// Each pattern laid in colour 6 around (3, 3); the hint lists A, its partner, the piece swapped in.
const PatternCase kPatterns[] = {
    {1, {3, 3}, {4, 3}, {5, 4}},  {2, {3, 3}, {4, 3}, {5, 2}},  {3, {3, 3}, {4, 3}, {6, 3}},
    {4, {3, 3}, {4, 3}, {2, 4}},  {5, {3, 3}, {4, 3}, {2, 2}},  {6, {3, 3}, {4, 3}, {1, 3}},
    {7, {3, 3}, {5, 3}, {4, 4}},  {8, {3, 3}, {5, 3}, {4, 2}},  {9, {3, 3}, {3, 4}, {4, 5}},
    {10, {3, 3}, {3, 4}, {2, 5}}, {11, {3, 3}, {3, 4}, {3, 6}}, {12, {3, 3}, {3, 4}, {4, 2}},
    {13, {3, 3}, {3, 4}, {2, 2}}, {14, {3, 3}, {3, 4}, {3, 1}}, {15, {3, 3}, {3, 5}, {4, 4}},
    {16, {3, 3}, {3, 5}, {2, 4}},
};

TEST_F(MoveSearchTest, EveryPatternHintsItsThreePieces) {
    for (const PatternCase& p : kPatterns) {
        SCOPED_TRACE("pattern " + std::to_string(p.pattern));
        fillWithoutMoves();
        ASSERT_FALSE(scene->findSolution());
        for (Cell c : {p.a, p.second, p.third}) put(c.x, c.y, 6);
        ASSERT_TRUE(scene->findSolution()) << boardText();
        EXPECT_EQ(hinted(), (std::vector<Cell>{p.a, p.second, p.third}));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(scene->promptSlots[i]->promptSlot, i);
            EXPECT_NE(scene->promptSlots[i]->getActionByTag(101), nullptr);
        }
    }
}

// Which move is best is the board's (board_rules_test); the hint shows it.
TEST_F(MoveSearchTest, TheHintIsTheBestMove) {
    fillWithoutMoves();
    // A line of four low on the board, found after a three.
    for (Cell p : {Cell{1, 6}, {2, 6}, {3, 7}, {4, 1}, {5, 1}, {7, 1}, {6, 2}}) put(p.x, p.y, 6);
    ASSERT_TRUE(scene->findSolution());
    EXPECT_EQ(hinted(), (std::vector<Cell>{{4, 1}, {5, 1}, {6, 2}}));
    EXPECT_EQ(scene->hintMove, (std::array<int, 4>{6, 2, 6, 1}));
}

TEST_F(MoveSearchTest, AmongEqualMovesTheFirstFoundIsHinted) {
    // Two patterns at one cell: the first in the order wins.
    struct Case {
        const char* name;
        std::vector<Cell> pieces;  // A, partner, then both pieces that could be swapped in
        Cell hinted;
    };
    const Case cases[] = {
        {"1 before 3", {{3, 3}, {4, 3}, {6, 3}, {5, 4}}, {5, 4}},
        {"swap on the right before the left", {{3, 3}, {4, 3}, {2, 4}, {5, 4}}, {5, 4}},
        {"14 before 15", {{3, 3}, {3, 4}, {3, 1}, {3, 5}, {4, 4}}, {3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillWithoutMoves();
        for (Cell p : c.pieces) put(p.x, p.y, 6);
        ASSERT_TRUE(scene->findSolution());
        ASSERT_EQ(hinted().size(), 3u);
        EXPECT_EQ(hinted()[0], c.pieces[0]);
        EXPECT_EQ(hinted()[2], c.hinted);
    }
}

TEST_F(MoveSearchTest, WhatCountsAsAMove) {
    struct Case {
        const char* name;
        Cell cell;  // changed cell of pattern 1 laid at (3,3) (4,3) (5,4), swapping (5,3) away
        int type, power;
        bool found;
    };
    const int k = baseColour(5, 3);
    const Case cases[] = {
        {"locked piece to swap away", {5, 3}, k, POWER_LOCK, false},
        {"covered piece to swap away", {5, 3}, k, POWER_COVER, false},
        {"blocker to swap away", {5, 3}, 100, POWER_BLOCK, false},
        {"movable blocker to swap away", {5, 3}, TYPE_MOVABLE_BLOCKER, POWER_NONE, true},
        {"locked piece to swap in", {5, 4}, 6, POWER_LOCK, false},
        {"locked first piece", {3, 3}, 6, POWER_LOCK, false},
        {"locked partner", {4, 3}, 6, POWER_LOCK, true},
        {"striped partner", {4, 3}, 6, POWER_H, true},
        {"colour bomb of the colour swapped in", {5, 4}, 6, POWER_CS, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillWithoutMoves();
        for (Cell p : {Cell{3, 3}, {4, 3}, {5, 4}}) put(p.x, p.y, 6);
        put(c.cell.x, c.cell.y, c.type, c.power);
        EXPECT_EQ(scene->findSolution(), c.found) << boardText();
    }
}

TEST_F(MoveSearchTest, ColourBombsAndSpecialPairsAreNoMove) {
    fillWithoutMoves();
    // A colour bomb among its neighbours, and two striped pieces side by side: swaps that work
    // in play, but the search knows only lines of three.
    put(4, 4, baseColour(4, 4), POWER_CS);
    put(1, 1, baseColour(1, 1), POWER_H);
    put(2, 1, baseColour(2, 1), POWER_S);
    EXPECT_FALSE(scene->findSolution());

    size_t before = banners();
    scene->findSolutionRetry();
    EXPECT_EQ(scene->noSolutionCount, 1);
    EXPECT_TRUE(scene->poping) << "no swap while the banner and the shuffle run";
    EXPECT_EQ(banners(), before + 1);

    std::vector<Candy*> pieces;
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) pieces.push_back(scene->candyAt(x, y));
    wait(2.1);
    EXPECT_EQ(banners(), before);
    EXPECT_EQ(count("shuffleCandys"), 1);
    int recoloured = 0;
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            Candy* c = scene->candyAt(x, y);
            ASSERT_EQ(c, pieces[x * 9 + y]) << "no piece changes cell";
            EXPECT_GE(c->piece().type, 1);
            EXPECT_LE(c->piece().type, 6);
            recoloured += c->piece().power == POWER_NONE && c->piece().type != baseColour(x, y);
        }
    EXPECT_GT(recoloured, 20);
    EXPECT_EQ(scene->candyAt(4, 4)->piece().power, POWER_CS);
    EXPECT_EQ(scene->candyAt(4, 4)->piece().type, baseColour(4, 4));
    EXPECT_EQ(scene->candyAt(1, 1)->piece().power, POWER_H);
    EXPECT_EQ(scene->candyAt(1, 1)->piece().type, baseColour(1, 1));

    // The search follows 1.0 s after the shuffle; the pieces are back by then.
    wait(1.0);
    EXPECT_EQ(scene->noSolutionCount, 0) << boardText();
    EXPECT_FALSE(scene->poping);
    EXPECT_EQ(hinted().size(), 3u);
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) EXPECT_EQ(scene->candyAt(x, y)->getOpacity(), 255);
}

TEST_F(MoveSearchTest, ShuffledPlainBoardHasNoLineOfThree) {
    fillWithoutMoves();
    scene->shuffleCandys();
    // Each piece avoids the colour of the two already shuffled pieces below it and to its left.
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            int t = scene->candyAt(x, y)->piece().type;
            EXPECT_LE(t, scene->colorCount);
            if (x >= 2) {
                EXPECT_FALSE(scene->candyAt(x - 1, y)->piece().type == t &&
                             scene->candyAt(x - 2, y)->piece().type == t);
            }
            if (y >= 2) {
                EXPECT_FALSE(scene->candyAt(x, y - 1)->piece().type == t &&
                             scene->candyAt(x, y - 2)->piece().type == t);
            }
        }
}

TEST_F(MoveSearchTest, FifthFailedSearchInARowLosesAndASuccessResetsTheCount) {
    // Blockers only: a shuffle changes nothing, so every search fails.
    fillWith(100, POWER_BLOCK);
    const std::string lost = "showFinishBar lose: no move after 5 searches";

    scene->findSolutionRetry();
    wait(1.0);
    // While the first banner is up a move appears that no shuffle can take away: striped pieces
    // of one colour with a movable blocker to swap.
    put(3, 3, 2, POWER_H);
    put(4, 3, 2, POWER_H);
    put(5, 4, 2, POWER_S);
    put(5, 3, TYPE_MOVABLE_BLOCKER, POWER_NONE);
    wait(2.5);
    EXPECT_EQ(count("shuffleCandys"), 1);
    EXPECT_EQ(scene->noSolutionCount, 0);
    EXPECT_FALSE(scene->poping);
    EXPECT_EQ(hinted(), (std::vector<Cell>{{3, 3}, {4, 3}, {5, 4}}));

    // Gone again: four more shuffles, and the fifth failure in a row loses.
    put(5, 3, 100, POWER_BLOCK);
    scene->findSolutionRetry();
    EXPECT_EQ(scene->noSolutionCount, 1);
    // Checked half way through each 3 s round of banner, shuffle and search.
    wait(1.5);
    for (int i = 2; i <= 4; ++i) {
        wait(3.0);
        EXPECT_EQ(scene->noSolutionCount, i);
        EXPECT_EQ(count(lost), 0);
    }
    wait(3.0);
    EXPECT_EQ(count("shuffleCandys"), 5);
    EXPECT_EQ(scene->noSolutionCount, 5);
    EXPECT_EQ(count(lost), 1);
    EXPECT_EQ(count("findSolutionRetry not find solution"), 6);
    EXPECT_TRUE(scene->isFinish) << "the result banner is on its way";
    wait(5.0);
    EXPECT_EQ(count("shuffleCandys"), 5) << "no banner and no shuffle after the loss";
    ASSERT_FALSE(scene->openedDialogs.empty());
    EXPECT_EQ(scene->openedDialogs.back().name, kFailDialog);
}

// A move whose cascade moves nothing (its holes lie under blockers, out of every slide's reach)
// ends its pass at once, inside the swap: the settle must still see the move counted, and so
// judge the level and search. Here no move is left: banner, shuffle, and the fifth failure loses.
TEST_F(MoveSearchTest, AMoveWhosePassMovesNothingStillSearchesAndADeadBoardLoses) {
    // Two layers: the line's neighbours lose one and stay, so no hit opens a way down.
    fillWith(101, POWER_BLOCK);
    for (Cell c : {Cell{3, 4}, {3, 3}, {4, 2}}) put(c.x, c.y, 6);
    // Swapped away, the movable blocker leaves no colour that could ever make a move.
    put(3, 2, TYPE_MOVABLE_BLOCKER, POWER_NONE);
    const int steps = scene->goals().movesLeft;
    scene->lastSettledStep = steps;  // the intro's settle

    scene->swapCandy(scene->candyAt(4, 2), scene->candyAt(3, 2), false);
    wait(0.5);
    EXPECT_EQ(scene->goals().movesLeft, steps - 1);
    EXPECT_EQ(scene->lastSettledStep, steps - 1) << "the settle saw the move";
    EXPECT_EQ(scene->noSolutionCount, 1) << "the settle searched";
    EXPECT_EQ(banners(), 1u);
    wait(12.0);
    EXPECT_EQ(count("shuffleCandys"), 4);
    EXPECT_EQ(count("showFinishBar lose: no move after 5 searches"), 1);
    EXPECT_TRUE(scene->isFinish);
}

TEST_F(MoveSearchTest, TheHintMovesAfterFiveQuietSecondsAndNeverHidesAPiece) {
    fillWithoutMoves();
    for (Cell c : {Cell{3, 3}, {4, 3}, {5, 4}}) put(c.x, c.y, 6);
    scene->findSolutionRetry();
    std::vector<Candy*> pieces = {scene->promptSlots[0].get(), scene->promptSlots[1].get(),
                                  scene->promptSlots[2].get()};
    Candy* mover = pieces[2];
    const engine::Vec2 home = GameScene::xyToBoxPos(5, 4);
    std::set<int> swellSeconds, nudgeSeconds;
    double start = driver->now();
    while (driver->now() - start < 13.0) {
        driver->step();
        int second = static_cast<int>(driver->now() - start);
        for (Candy* p : pieces) {
            ASSERT_TRUE(p->isVisible());
            ASSERT_EQ(p->getOpacity(), 255);
        }
        if (pieces[0]->getScale() > 1.01f) swellSeconds.insert(second);
        engine::Vec2 off = mover->getPosition() - home;
        if (std::fabs(off.y) > 0.5f) nudgeSeconds.insert(second);
        EXPECT_LE(off.y, 0.01f) << "towards its gap below, never away";
        EXPECT_FLOAT_EQ(off.x, 0.0f);
    }
    EXPECT_EQ(swellSeconds, (std::set<int>{5, 10, 11}));  // every 5.6 s: 5.0-5.6, 10.6-11.2
    EXPECT_EQ(nudgeSeconds, (std::set<int>{5, 10, 11}));

    // Cancelled half way, every piece is back on its cell at its size and stops.
    driver->runUntil([&] { return pieces[0]->getScale() > 1.05f; }, 10);
    scene->cancelPromptCandys();
    for (Candy* p : pieces) {
        EXPECT_FLOAT_EQ(p->getScale(), 1.0f);
        EXPECT_EQ(p->getPosition(), GameScene::xyToBoxPos(p->getX(), p->getY()));
        EXPECT_EQ(p->getActionByTag(101), nullptr);
    }
}

TEST_F(MoveSearchTest, NewHintTakesTheSlotsOfTheOldOne) {
    fillWithoutMoves();
    for (Cell c : {Cell{3, 3}, {4, 3}, {5, 4}}) put(c.x, c.y, 6);
    ASSERT_TRUE(scene->findSolution());
    engine::RefPtr<Candy> old = scene->promptSlots[2];
    put(5, 4, baseColour(5, 4));
    put(6, 3, 6);  // pattern 3 now
    ASSERT_TRUE(scene->findSolution());
    EXPECT_EQ(hinted(), (std::vector<Cell>{{3, 3}, {4, 3}, {6, 3}}));
    EXPECT_EQ(old->promptSlot, -1) << "a piece out of the hint names no slot";
}

}  // namespace

namespace {

using namespace play;

class MoveSearchPlayTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        data::GameData::getInstance()->setGuideLevel(999);
        overlay(scenetest::fixturePath("elements"));
        ASSERT_NE(openLevel(1), nullptr);
    }
    int blinking() const {
        int n = 0;
        for (int i = 0; i < 3; ++i) {
            Candy* c = scene->promptSlots[i].get();
            n += scene->isObjectValid(c) && c->promptSlot == i && c->getActionByTag(101);
        }
        return n;
    }
};

TEST_F(MoveSearchPlayTest, IntroArmsTheFirstHint) {
    EXPECT_EQ(blinking(), 3);
    std::array<Candy*, 3> first = {scene->promptSlots[0].get(), scene->promptSlots[1].get(),
                                   scene->promptSlots[2].get()};
    ASSERT_TRUE(scene->findSolution());
    EXPECT_EQ(first[0], scene->promptSlots[0].get());
    EXPECT_EQ(first[2], scene->promptSlots[2].get());
}

TEST_F(MoveSearchPlayTest, SwapThatGoesBackArmsTheHintAgain) {
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) put(x, y, 1 + (x + 2 * y) % 5);
    for (int y : {0, 1}) put(8, y, 6);
    put(7, 2, 6);
    scene->cancelPromptCandys();
    swap(3, 3, 'u');
    ASSERT_TRUE(settle());
    EXPECT_EQ(scene->goals().movesLeft, scene->levelItem->move) << "no move counted";
    EXPECT_EQ(blinking(), 3);
    EXPECT_EQ(scene->promptSlots[2]->getX(), 7);
    EXPECT_EQ(scene->promptSlots[2]->getY(), 2);
}

}  // namespace

namespace {

// A player who only ever makes the hinted move plays a whole level: every hint is a move the game
// takes (no swap back), on the real level 1.
class HintPlayTest : public scenetest::SceneTest {};

TEST_F(HintPlayTest, EveryHintOfALevelIsAMoveTheGameTakes) {
    data::GameData::getInstance()->setGuideLevel(999);
    ASSERT_NE(openLevel(1), nullptr);
    int played = 0;
    while (!scene->isFinish) {
        auto [x, y, tx, ty] = scene->hintMove;
        ASSERT_GE(x, 0) << "a board with moves has a hint";
        int left = scene->goals().movesLeft;
        swap(x, y, tx > x ? 'r' : tx < x ? 'l' : ty > y ? 'u' : 'd');
        ASSERT_TRUE(settle());
        // A colour bomb set off by the move counts one more.
        ASSERT_LT(scene->goals().movesLeft, left)
            << "move " << played + 1 << " from (" << x << "," << y << ") went back";
        ++played;
    }
    EXPECT_GT(played, 10);
}

}  // namespace
