// The settle step after a move: when it goes on, and how countdown bombs, chocolate, machines and
// the bear take their turn before the move search.
#include <set>
#include <string>
#include <vector>

#include "data/game_data.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "scene_harness.h"

namespace {

using namespace play;

struct Cell {
    int x, y;
    bool operator==(const Cell&) const = default;
    bool operator<(const Cell& o) const { return x != o.x ? x < o.x : y < o.y; }
};

class BoardElementsTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        data::GameData::getInstance()->setGuideLevel(999);
        overlay(scenetest::fixturePath("elements"));
        engine::setLogSink([this](engine::LogPriority, const std::string&,
                                  const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        engine::setLogSink({});
        SceneTest::TearDown();
    }
    void open(int level = 1) {
        ASSERT_NE(openLevel(level, "share/candy/share/map/m1.tmx"), nullptr);
        fillBoard();
    }

    // Colours 1..5 that make no line and no move, with one move of colour 6 in the bottom-right
    // corner (swap (8,2) and (7,2)) so that every settle ends in a hint.
    static int baseColour(int x, int y) { return 1 + (x + 2 * y) % 5; }
    void fillBoard() {
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) put(x, y, baseColour(x, y));
        for (Cell c : kHintCells) put(c.x, c.y, 6);
    }
    // A piece of the cell's own colour, so that it makes no line and no move.
    void putOwn(int x, int y, int power, int countdown = -1) {
        put(x, y, baseColour(x, y), power, countdown);
    }
    static constexpr int kOwn = 0;
    static constexpr Cell kHintCells[3] = {{8, 0}, {8, 1}, {7, 2}};
    bool hintArmed() const {
        for (Cell c : kHintCells)
            if (!scene->candyAt(c.x, c.y)->getActionByTag(101)) return false;
        return true;
    }

    // What a counted move leaves behind when its cascade has ended.
    void settleAfterMove() {
        scene->goals().movesLeft -= 1;
        scene->onHintHide(nullptr);
    }

    Candy* at(int x, int y) const { return scene->candyAt(x, y); }
    std::set<Cell> cellsOfType(int type) const {
        std::set<Cell> out;
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y)
                if (at(x, y) && at(x, y)->piece().type == type) out.insert({x, y});
        return out;
    }
    int count(const std::string& line) const {
        int n = 0;
        for (const std::string& l : logLines) n += l == line;
        return n;
    }
    std::vector<std::string> logLines;
};

// ---- the settle step ----

TEST_F(BoardElementsTest, SettleGoesOnOnlyAfterACountedMoveOrAHammer) {
    open();
    putOwn(2, 2, POWER_DL, 9);
    scene->poping = true;
    settleAfterMove();
    EXPECT_FALSE(scene->poping);
    EXPECT_EQ(at(2, 2)->getCountDown(), 8);
    EXPECT_TRUE(hintArmed());

    // The same settle once more (no move counted in between): input is released, nothing acts.
    scene->cancelPromptCandys();
    scene->poping = true;
    scene->onHintHide(nullptr);
    EXPECT_FALSE(scene->poping);
    EXPECT_EQ(at(2, 2)->getCountDown(), 8);
    EXPECT_FALSE(hintArmed());

    // A hammer hit counts no move but reaches the end decision; the elements sit it out.
    scene->m_propType = 1;
    scene->onHintHide(nullptr);
    EXPECT_EQ(scene->m_propType, 0);
    EXPECT_EQ(at(2, 2)->getCountDown(), 8);

    // With the fruit booster armed the elements sit the move out too.
    scene->m_propType = 2;
    put(5, 5, TYPE_CHOCOLATE, POWER_BLOCK);
    settleAfterMove();
    EXPECT_EQ(scene->m_propType, 0);
    EXPECT_EQ(at(2, 2)->getCountDown(), 8);
    EXPECT_EQ(cellsOfType(TYPE_CHOCOLATE).size(), 1u);
}

TEST_F(BoardElementsTest, SettleRemovesThePraiseAndClearsTheMoveState) {
    open();
    engine::RefPtr<engine::Sprite> praise = engine::Sprite::create();
    scene->overlayLayer->addChild(praise);
    scene->touchCandy = scene->candyAt(0, 0);
    scene->lastDropCombo = 3;
    settleAfterMove();
    EXPECT_EQ(count("GameScene::onHintHide"), 1);
    scene->goals().movesLeft -= 1;
    scene->onHintHide(praise.get());
    EXPECT_EQ(praise->getParent(), nullptr);
    EXPECT_FALSE(scene->touchCandy);
    EXPECT_EQ(scene->lastDropCombo, 0);
}

TEST_F(BoardElementsTest, SettleAdvancesTheGuideAndRemovesItOnceEnded) {
    open();
    engine::RefPtr<GuideLayer> guide = GuideLayer::create(1, 1.0f, engine::Vec2(0, 0), 35.0f);
    ASSERT_TRUE(guide && guide->guiding);
    scene->addChild(guide, 1000);
    scene->guideLayer = guide;
    ASSERT_TRUE(play::guideEntry(1, 1)) << "guide 1 has a second step";
    ASSERT_STRNE(play::guideEntry(1, 0), play::guideEntry(1, 1));
    play::GuideItem first = *guide->current();
    settleAfterMove();
    EXPECT_EQ(scene->guideLayer, guide);
    ASSERT_NE(guide->current(), nullptr);
    const play::GuideItem& second = *guide->current();
    EXPECT_TRUE(first.tipId != second.tipId || first.handX != second.handX ||
                first.handY != second.handY || first.clipX != second.clipX ||
                first.clipY != second.clipY)
        << "the settle showed the next step";

    while (guide->guiding) guide->next();
    settleAfterMove();
    EXPECT_FALSE(scene->guideLayer);
    EXPECT_EQ(guide->getParent(), nullptr);
}

TEST_F(BoardElementsTest, TimedLevelSettlesEveryMove) {
    open(2);
    put(4, 4, TYPE_CHOCOLATE, POWER_BLOCK);
    // A timed level counts no moves: leftStep stays, and still each settle lets the elements act
    // and arms the hint.
    for (int i = 1; i <= 2; ++i) {
        scene->cancelPromptCandys();
        scene->onHintHide(nullptr);
        EXPECT_EQ(cellsOfType(TYPE_CHOCOLATE).size(), 1u + i);
        EXPECT_TRUE(hintArmed());
    }
}

// ---- countdown bombs ----

TEST_F(BoardElementsTest, BombPulsesFromThreeAndLosesTheLevelAtZero) {
    open();
    putOwn(1, 1, POWER_DL, 4);
    putOwn(6, 6, POWER_DL, 7);
    Candy* bomb = at(1, 1);
    const int left[] = {3, 2, 1};
    const bool pulsing[] = {false, true, true};
    for (int i = 0; i < 3; ++i) {
        settleAfterMove();
        EXPECT_EQ(bomb->getCountDown(), left[i]);
        EXPECT_EQ(bomb->countDownLabel->getString(), std::to_string(left[i]));
        EXPECT_EQ(bomb->getActionByTag(106) != nullptr, pulsing[i]) << "settle " << i + 1;
        EXPECT_FALSE(scene->isFinish);
    }
    EXPECT_EQ(at(6, 6)->getCountDown(), 4);

    auto* audio = engine::AudioEngine::getInstance().nullBackend();
    ASSERT_NE(audio, nullptr);
    audio->clearHistory();
    scene->cancelPromptCandys();
    settleAfterMove();
    EXPECT_EQ(bomb->getCountDown(), 0);
    EXPECT_TRUE(scene->isFinish) << "the level is lost";
    EXPECT_EQ(bomb->getActionByTag(106), nullptr);
    EXPECT_EQ(at(6, 6)->getCountDown(), 4) << "bombs later in the scan are not counted";
    EXPECT_FALSE(hintArmed()) << "nothing runs after the bomb";
    bool boom = false;
    for (const std::string& line : audio->history())
        boom |= line.find("sounds/bomb.mp3") != std::string::npos;
    EXPECT_TRUE(boom);
    wait(1.1);
    EXPECT_FLOAT_EQ(bomb->getScale(), 2.0f);
    wait(3.0);
    ASSERT_FALSE(scene->openedDialogs.empty());
    EXPECT_EQ(scene->openedDialogs.back().name, kFailDialog);
}

TEST_F(BoardElementsTest, BombAtZeroExplodesAtTheNextSettle) {
    open();
    putOwn(0, 8, POWER_DL, 0);
    settleAfterMove();
    EXPECT_TRUE(scene->isFinish);
}

// ---- chocolate ----

TEST_F(BoardElementsTest, ChocolateSpreadsToTheFirstPlainNeighbourOfTheFirstChocolate) {
    struct Put {
        Cell cell;
        int type, power;
    };
    struct Case {
        const char* name;
        std::vector<Put> puts;
        std::vector<std::pair<Cell, int>> portalEnds;
        std::vector<Cell> expected;  // the piece that turns, or none
    };
    const Put choc22{{2, 2}, TYPE_CHOCOLATE, POWER_BLOCK};
    // Every neighbour of (2,2) that chocolate may not take, with a portal end below it.
    const std::vector<Put> walledIn = {
        choc22, {{2, 3}, kOwn, POWER_H}, {{3, 2}, 100, POWER_BLOCK}, {{1, 2}, kOwn, POWER_LOCK}};
    const Case cases[] = {
        {"up first", {choc22}, {}, {{2, 3}}},
        {"then right, down, left",
         {choc22, {{2, 3}, kOwn, POWER_S}, {{3, 2}, 100, POWER_BLOCK}},
         {{{2, 1}, MARKER_PORTAL_IN}},
         {{1, 2}}},
        {"only specials, blockers, locks and portal ends",
         walledIn,
         {{{2, 1}, MARKER_PORTAL_OUT}},
         {}},
        {"walled-in chocolate is passed over",
         [&] {
             auto p = walledIn;
             p.push_back({{5, 5}, TYPE_CHOCOLATE_SOURCE, POWER_BLOCK});
             return p;
         }(),
         {{{2, 1}, MARKER_PORTAL_IN}},
         {{5, 6}}},
        {"column-major: the left column first",
         {{{4, 1}, TYPE_CHOCOLATE, POWER_BLOCK}, {{1, 6}, TYPE_CHOCOLATE, POWER_BLOCK}},
         {},
         {{1, 7}}},
        {"at the edge",
         {{{0, 8}, TYPE_CHOCOLATE, POWER_BLOCK}, {{0, 7}, TYPE_FRUIT_XR, POWER_NONE}},
         {},
         {{1, 8}}},
        {"portal exit",
         {choc22, {{2, 3}, 100, POWER_BLOCK}},
         {{{3, 2}, MARKER_PORTAL_OUT}},
         {{2, 1}}},
        {"colour bombs, fruit and timers are not plain",
         {choc22,
          {{2, 3}, kOwn, POWER_CS},
          {{3, 2}, TYPE_FRUIT_CM, POWER_NONE},
          {{2, 1}, kOwn, POWER_TIME},
          {{1, 2}, kOwn, POWER_DL}},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        for (const Put& p : c.puts)
            put(p.cell.x, p.cell.y, p.type == kOwn ? baseColour(p.cell.x, p.cell.y) : p.type,
                p.power, p.power == POWER_DL ? 9 : -1);
        for (const auto& [cell, marker] : c.portalEnds)
            scene->stageCells().markers[cell.x][cell.y] = marker;
        std::set<Cell> before = cellsOfType(TYPE_CHOCOLATE);
        settleAfterMove();
        std::set<Cell> after = cellsOfType(TYPE_CHOCOLATE);
        std::vector<Cell> turned;
        for (Cell a : after)
            if (!before.count(a)) turned.push_back(a);
        EXPECT_EQ(turned, c.expected) << boardText();
        for (Cell t : turned) EXPECT_EQ(at(t.x, t.y)->piece().power, POWER_BLOCK);
    }
}

TEST_F(BoardElementsTest, ChocolateDestroyedInTheMoveStopsTheSpread) {
    open();
    put(4, 4, TYPE_CHOCOLATE, POWER_BLOCK);
    scene->qklRemoved = true;
    settleAfterMove();
    EXPECT_EQ(cellsOfType(TYPE_CHOCOLATE).size(), 1u);
    scene->qklRemoved = false;
    settleAfterMove();
    EXPECT_EQ(cellsOfType(TYPE_CHOCOLATE).size(), 2u);
}

// ---- machines ----

TEST_F(BoardElementsTest, MachineTurnsOneNeighbourIntoAnObstacleAndDelaysTheSearch) {
    open();
    put(3, 6, TYPE_MACHINE, POWER_BLOCK);
    putOwn(3, 7, POWER_H);  // up: a special, passed over
    put(6, 6, TYPE_MACHINE, POWER_BLOCK);
    Candy* target = at(4, 6);  // right
    int typeBefore = target->piece().type;

    settleAfterMove();
    EXPECT_TRUE(scene->poping) << "no swap while the machine works";
    EXPECT_FALSE(hintArmed());
    wait(0.2);
    EXPECT_EQ(target->piece().type, typeBefore);
    EXPECT_LT(target->getOpacity(), 255);
    wait(0.2);
    EXPECT_TRUE(scene->poping) << "input waits for the search";
    const std::set<int> obstacles = {100, 101, 102, TYPE_CHOCOLATE, TYPE_MOVABLE_BLOCKER};
    EXPECT_TRUE(obstacles.count(target->piece().type)) << target->piece().type;
    EXPECT_EQ(target->piece().power, POWER_BLOCK);
    EXPECT_EQ(at(4, 6), target);
    EXPECT_FALSE(hintArmed());
    wait(0.7);
    EXPECT_TRUE(hintArmed()) << "the search runs 1.0 s after the settle";
    EXPECT_FALSE(scene->poping);
    EXPECT_EQ(target->getOpacity(), 255);
    // One machine a settle: the second one's neighbours are untouched.
    for (Cell n : {Cell{6, 7}, {7, 6}, {6, 5}, {5, 6}})
        EXPECT_EQ(at(n.x, n.y)->piece().power, POWER_NONE);
}

TEST_F(BoardElementsTest, MachineWithoutPlainNeighbourDoesNothing) {
    open();
    put(0, 0, TYPE_MACHINE, POWER_BLOCK);
    putOwn(0, 1, POWER_S);
    putOwn(1, 0, POWER_BZ);
    settleAfterMove();
    EXPECT_FALSE(scene->poping);
    EXPECT_TRUE(hintArmed()) << "nothing acted: the search runs at once";
}

// ---- the bear ----

TEST_F(BoardElementsTest, BearJumpsOntoTheOnlyPlainPiece) {
    open();
    // Specials, fruit, blockers and a timer everywhere but one plain piece at (6,2).
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) put(x, y, baseColour(x, y), (x + y) % 2 ? POWER_H : POWER_S);
    put(0, 0, TYPE_FRUIT_XR, POWER_NONE);
    put(2, 0, 100, POWER_BLOCK);
    putOwn(4, 0, POWER_TIME);
    putOwn(5, 5, POWER_CS);
    putOwn(6, 2, POWER_NONE);
    put(1, 1, TYPE_BEAR, POWER_BLOCK);
    scene->bearCandy = scene->candyAt(1, 1);
    engine::RefPtr<Candy> eaten = scene->candyAt(6, 2);
    Candy* bear = at(1, 1);

    settleAfterMove();
    EXPECT_EQ(at(6, 2), bear);
    EXPECT_EQ(at(1, 1), nullptr) << "the old cell is empty while the bear jumps";
    EXPECT_EQ(bear->getX(), 6);
    EXPECT_EQ(bear->getY(), 2);
    EXPECT_EQ(eaten->getParent(), nullptr);
    EXPECT_EQ(scene->bearCandy.get(), bear);
    EXPECT_TRUE(scene->poping);
    Candy* above = at(1, 2);
    wait(0.55);
    EXPECT_EQ(bear->getPosition().x, GameScene::xyToBoxPos(6, 2).x);
    EXPECT_EQ(bear->getPosition().y, GameScene::xyToBoxPos(6, 2).y);
    // Landed: its old cell is filled from above at once, and input waits for the search.
    EXPECT_EQ(at(1, 1), above);
    EXPECT_TRUE(scene->poping);
    ASSERT_TRUE(settle());
    EXPECT_NE(at(1, 8), nullptr) << boardText();

    // No plain piece left (the column's new piece made special too): the bear stays where it is,
    // and still the search waits.
    if (at(1, 8)->piece().isBasicType()) put(1, 8, at(1, 8)->piece().type, POWER_S);
    settleAfterMove();
    EXPECT_EQ(at(6, 2), bear);
    EXPECT_TRUE(scene->poping);
    EXPECT_TRUE(scene->isScheduled(GameScene::kSearchKey));
}

TEST_F(BoardElementsTest, BearLandsOnAPlainPieceAndTheSearchWaits) {
    open();
    put(4, 4, TYPE_BEAR, POWER_BLOCK);
    scene->bearCandy = scene->candyAt(4, 4);
    std::set<Cell> plain;
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y)
            if (at(x, y)->piece().isBasicType() && at(x, y)->piece().power == POWER_NONE)
                plain.insert({x, y});
    settleAfterMove();
    Cell landed{scene->bearCandy->getX(), scene->bearCandy->getY()};
    EXPECT_TRUE(plain.count(landed));
    EXPECT_EQ(at(landed.x, landed.y), scene->bearCandy.get());
    EXPECT_EQ(at(4, 4), nullptr);
    wait(0.9);
    EXPECT_FALSE(hintArmed());
    wait(0.2);
    // Unless the bear ate a piece of the corner's move, that move is hinted now.
    bool ateHint = false;
    for (Cell c : kHintCells) ateHint |= c == landed;
    if (!ateHint) {
        EXPECT_TRUE(hintArmed());
    }
}

TEST_F(BoardElementsTest, SleepingBearWakesAtTheThirdSettleAndJumpsFromTheFourth) {
    open();
    put(4, 4, TYPE_BEAR, POWER_SLEEP);
    scene->bearCandy = scene->candyAt(4, 4);
    scene->bearCandy->piece().stateCounter = 3;
    const int expectedPower[] = {POWER_SLEEP, POWER_SLEEP, POWER_BLOCK};
    for (int i = 0; i < 3; ++i) {
        settleAfterMove();
        EXPECT_EQ(at(4, 4), scene->bearCandy.get()) << "settle " << i + 1;
        EXPECT_EQ(scene->bearCandy->piece().power, expectedPower[i]) << "settle " << i + 1;
        EXPECT_TRUE(hintArmed()) << "a sleeping bear does not delay the search";
        scene->cancelPromptCandys();
    }
    settleAfterMove();
    EXPECT_NE(at(4, 4), scene->bearCandy.get());
}

}  // namespace

// ---- through real moves: swap, cascade, settle ----

class BoardElementsMoveTest : public BoardElementsTest {
protected:
    // The corner move: (7,2) to the right makes colour 6 in column 8, rows 0..2.
    void playCornerMove() {
        int before = scene->goals().movesLeft;
        swap(7, 2, 'r');
        ASSERT_TRUE(settle());
        ASSERT_EQ(scene->goals().movesLeft, before - 1) << boardText();
    }
};

TEST_F(BoardElementsMoveTest, ChocolateSpreadsAfterAMoveUnlessOneWasDestroyed) {
    open();
    put(1, 4, TYPE_CHOCOLATE, POWER_BLOCK);
    playCornerMove();
    EXPECT_EQ(cellsOfType(TYPE_CHOCOLATE), (std::set<Cell>{{1, 4}, {1, 5}}));

    // Chocolate beside the line is destroyed by it: nothing spreads in that move.
    open();
    put(1, 4, TYPE_CHOCOLATE, POWER_BLOCK);
    put(7, 0, TYPE_CHOCOLATE, POWER_BLOCK);
    playCornerMove();
    EXPECT_EQ(cellsOfType(TYPE_CHOCOLATE), (std::set<Cell>{{1, 4}})) << boardText();
}

TEST_F(BoardElementsMoveTest, BearBesideAMatchSleepsThreeSettles) {
    open();
    put(7, 1, TYPE_BEAR, POWER_BLOCK);
    scene->bearCandy = scene->candyAt(7, 1);
    Candy* bear = at(7, 1);
    playCornerMove();
    // Put to sleep by the match; its own settle counts as the first.
    EXPECT_EQ(bear->piece().power, POWER_SLEEP);
    EXPECT_EQ(bear->piece().stateCounter, 2);
    settleAfterMove();
    EXPECT_EQ(bear->piece().power, POWER_SLEEP);
    settleAfterMove();
    EXPECT_EQ(bear->piece().power, POWER_BLOCK) << "awake at the third settle";
    EXPECT_EQ(at(7, 1), bear) << "but it does not jump yet";
    settleAfterMove();
    EXPECT_NE(at(7, 1), bear);
    EXPECT_EQ(at(bear->getX(), bear->getY()), bear);
}

// The bear's old cell is filled by a pass of its own before input comes back; the points of that
// pass count in the move, and the bear jumps once per move, also in a timed level, whose settles
// all go on to the elements.
TEST_F(BoardElementsMoveTest, TheBearsOldCellIsFilledBeforeInputComesBack) {
    for (int level : {1, 2}) {
        SCOPED_TRACE(level == 1 ? "moves level" : "timed level");
        open(level);
        put(4, 4, TYPE_BEAR, POWER_BLOCK);
        scene->bearCandy = scene->candyAt(4, 4);
        Candy* bear = at(4, 4);
        swap(7, 2, 'r');
        ASSERT_TRUE(settle());
        Cell jumped{bear->getX(), bear->getY()};
        EXPECT_NE(jumped, (Cell{4, 4}));
        EXPECT_EQ(at(jumped.x, jumped.y), bear);
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y)
                EXPECT_NE(at(x, y), nullptr) << x << "," << y << "\n" << boardText();
        EXPECT_FALSE(scene->poping);
        // Nothing else happens until the next move.
        wait(3.0);
        EXPECT_EQ(at(jumped.x, jumped.y), bear);
        EXPECT_FALSE(scene->poping);
    }
}

TEST_F(BoardElementsMoveTest, CountdownBombAtZeroAfterAMoveLosesTheLevel) {
    open();
    putOwn(2, 6, POWER_DL, 1);
    playCornerMove();
    EXPECT_EQ(at(2, 6)->getCountDown(), 0);
    EXPECT_TRUE(scene->isFinish);
    wait(4.0);
    ASSERT_FALSE(scene->openedDialogs.empty());
    EXPECT_EQ(scene->openedDialogs.back().name, kFailDialog);
}

TEST_F(BoardElementsMoveTest, MachineActsAfterAMoveAndTheHintFollows) {
    open();
    put(2, 6, TYPE_MACHINE, POWER_BLOCK);
    Candy* up = at(2, 7);
    playCornerMove();
    EXPECT_EQ(up->piece().power, POWER_BLOCK) << boardText();
    EXPECT_FALSE(scene->poping);
    int armed = 0;
    for (const auto& p : scene->promptSlots)
        armed += p && scene->isObjectValid(p.get()) && p->getActionByTag(101);
    EXPECT_EQ(armed, 3);
}
