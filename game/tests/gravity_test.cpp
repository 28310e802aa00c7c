// Gravity, refill and transports on small fixture maps: falls and their timing, slides around
// blockers, "begin" columns, portals, fruit exits, refill pieces, the end of a wave.
#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "board/gravity.h"
#include "data/game_data.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/random.h"
#include "scene_harness.h"

namespace {

using engine::RefPtr;
using play::Candy;
using play::GameScene;

// Fixture levels (game/tests/fixtures/gravity): 1 full board with a blocker at (2,5); 2 column 2
// topped by "begin" at row 6 under two holes; 3 column 4 split at a hole on row 4 and joined by
// a portal (entrance (4,5), exit (4,3)); 4 fruit level with a fruit exit at (4,0); 5 timed level.
constexpr int kBlockerLevel = 1, kBeginLevel = 2, kPortalLevel = 3, kFruitLevel = 4,
              kTimedLevel = 5;

class GravityTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        overlay(scenetest::fixturePath("gravity"));
        data::GameData::getInstance()->setGuideLevel(999);
        if (engine::NullAudioBackend* audio = engine::AudioEngine::getInstance().nullBackend())
            audio->clearHistory();
    }

    GameScene* open(int level, const std::string& map = "") {
        GameScene* s = openLevel(level, map);
        if (!s) return s;
        fillPattern();
        // No move is counted here, so the settle step only releases input (no shuffle of a
        // board that has no move).
        s->lastSettledStep = s->goals().movesLeft;
        return s;
    }

    // Colours that make no line anywhere, and none after any column drops by some rows: along a
    // row neighbours differ by 1 (mod 5), along a column by 2.
    static int patternColour(int x, int y) { return (x + 2 * y) % 5 + 1; }
    void fillPattern() {
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) {
                if (!scene->isValidCandyXY(x, y)) continue;
                Candy* c = scene->candyAt(x, y);
                if (c && !c->piece().canMove()) continue;  // blockers from the map stay
                put(x, y, patternColour(x, y));
            }
    }

    // Takes a piece off the way a clearing would, without its vanishing animation.
    void takeOff(int x, int y) {
        ASSERT_TRUE(scene->candyAt(x, y)) << "(" << x << "," << y << ") is empty";
        scene->takeOffCell(x, y);
    }

    // Plays the end of a move: the board is busy until the cascade settles.
    void startPass() {
        scene->poping = true;
        scene->clearResult(1);
    }

    // Frames until the piece stops moving (lands for good) or leaves the board.
    int framesUntilLanded(const RefPtr<Candy>& c, int limit = 600) {
        for (int f = 1; f <= limit; ++f) {
            driver->step();
            if (!c->piece().moving || !scene->isObjectValid(c.get())) return f;
        }
        return -1;
    }

    static int frames(double seconds) { return static_cast<int>(std::ceil(seconds * 60 - 1e-6)); }

    std::vector<RefPtr<Candy>> allPieces() const {
        std::vector<RefPtr<Candy>> out;
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y)
                if (Candy* c = scene->candyAt(x, y)) out.push_back(c);
        return out;
    }

    bool boardFull() const {
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y)
                if (scene->isValidCandyXY(x, y) && !scene->candyAt(x, y)) return false;
        return true;
    }

    int effectCount(const std::string& suffix) {
        int n = 0;
        if (engine::NullAudioBackend* audio = engine::AudioEngine::getInstance().nullBackend())
            for (const std::string& line : audio->history())
                if (line.size() >= suffix.size() &&
                    line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
                    ++n;
        return n;
    }
};

// --- falls ---

struct FallCase {
    int rows;        // cells taken off at the foot of column 7
    double seconds;  // 0.2 n / (1 + 0.1 n)
    friend std::ostream& operator<<(std::ostream& out, const FallCase& c) {
        return out << c.rows << " rows";
    }
};

class FallTimingTest : public GravityTest, public ::testing::WithParamInterface<FallCase> {};

TEST_P(FallTimingTest, PiecesAndRefillsFallTheirRowsInTheirTime) {
    const FallCase fc = GetParam();
    ASSERT_TRUE(open(kBlockerLevel));
    RefPtr<Candy> mover = fc.rows < 9 ? scene->candyAt(7, fc.rows) : nullptr;
    for (int y = 0; y < fc.rows; ++y) takeOff(7, y);
    startPass();

    // Refills start stacked above the segment top, one row per new piece, and all fall n rows.
    RefPtr<Candy> firstRefill = scene->candyAt(7, 9 - fc.rows);
    ASSERT_TRUE(firstRefill);
    for (int c = 0; c < fc.rows; ++c) {
        Candy* refill = scene->candyAt(7, 9 - fc.rows + c);
        ASSERT_TRUE(refill);
        EXPECT_FLOAT_EQ(refill->getPosition().y, (9 + c + 0.5f) * 35) << "refill " << c;
        EXPECT_TRUE(refill->getActionByTag(GameScene::kTagFall));
    }
    if (mover) {
        EXPECT_EQ(scene->candyAt(7, 0), mover);
        EXPECT_TRUE(mover->piece().moving);
        EXPECT_TRUE(mover->getActionByTag(GameScene::kTagFall));
    }

    RefPtr<Candy> watched = mover ? mover : firstRefill;
    float startY = watched->getPosition().y,
          endY = GameScene::xyToBoxPos(7, mover ? 0 : 9 - fc.rows).y;
    int half = frames(fc.seconds) / 2;
    driver->advance(half / 60.0);
    // Eased in: at half time a sine ease-in has covered about 30% of the way, not 50%.
    float covered = (startY - watched->getPosition().y) / (startY - endY);
    EXPECT_GT(covered, 0.15f);
    EXPECT_LT(covered, 0.4f);

    int landed = framesUntilLanded(watched) + half;
    EXPECT_NEAR(landed, frames(fc.seconds), 1) << fc.rows << " rows";
    EXPECT_TRUE(settle());
    EXPECT_TRUE(boardFull()) << boardText();
}

INSTANTIATE_TEST_SUITE_P(Rows, FallTimingTest,
                         ::testing::Values(FallCase{1, 0.2 / 1.1}, FallCase{3, 0.6 / 1.3},
                                           FallCase{9, 1.8 / 1.9}),
                         [](const auto& info) { return std::to_string(info.param.rows) + "Rows"; });

TEST_F(GravityTest, FallDurationFormula) {
    EXPECT_NEAR(GameScene::fallDuration(35), 0.1818, 1e-3);
    EXPECT_NEAR(GameScene::fallDuration(9 * 35), 0.947, 1e-3);
    EXPECT_NEAR(GameScene::fallDuration(17.5), 0.1 / 1.05, 1e-4);
}

TEST_F(GravityTest, PiecesFallThroughHolesInTheirColumn) {
    // A ring around a 3 x 3 hole (rows 3..5 of columns 3..5), columns bridged across it.
    ASSERT_TRUE(open(kBlockerLevel, "share/candy/share/map/ring.tmx"));
    ASSERT_FALSE(scene->isValidCandyXY(4, 4));
    RefPtr<Candy> above = scene->candyAt(4, 6);
    RefPtr<Candy> below = scene->candyAt(4, 2);
    takeOff(4, 1);
    startPass();
    EXPECT_EQ(scene->candyAt(4, 1), below);
    EXPECT_EQ(scene->candyAt(4, 2), above) << "the piece above the hole drops across it";
    // From row 6 to row 2 is four rows of fall.
    EXPECT_NEAR(framesUntilLanded(above), frames(GameScene::fallDuration(4 * 35)), 1);
    EXPECT_TRUE(settle());
    EXPECT_TRUE(boardFull()) << boardText();
}

TEST_F(GravityTest, AFallingPieceGetsANewTargetWhenACellBelowEmpties) {
    ASSERT_TRUE(open(kBlockerLevel));
    RefPtr<Candy> top = scene->candyAt(6, 8);
    takeOff(6, 4);
    startPass();
    ASSERT_EQ(scene->candyAt(6, 7), top);
    driver->advance(0.05);
    // Another hole opens under the falling pieces: the next pass retargets them.
    takeOff(6, 0);
    scene->clearResult(1);
    EXPECT_EQ(scene->fallingPieces.size(),
              static_cast<size_t>(
                  std::count_if(scene->fallingPieces.begin(), scene->fallingPieces.end(),
                                [](const RefPtr<Candy>& c) { return c->piece().moving; })));
    EXPECT_TRUE(settle());
    EXPECT_TRUE(boardFull()) << boardText();
    EXPECT_EQ(scene->candyAt(6, 6), top) << "two rows down in all";
    EXPECT_TRUE(scene->fallingPieces.empty());
}

// --- slides ---

TEST_F(GravityTest, CellsUnderABlockerAreFedByADiagonalSlideFromTheRightFirst) {
    ASSERT_TRUE(open(kBlockerLevel));
    RefPtr<Candy> right = scene->candyAt(3, 5);
    RefPtr<Candy> left = scene->candyAt(1, 5);
    RefPtr<Candy> blocker = scene->candyAt(2, 5);
    ASSERT_TRUE(blocker && blocker->piece().type == play::TYPE_BLOCKER);
    EXPECT_FALSE(board::isFedFromAbove(scene->pieces(), scene->cells(), 2, 4));
    EXPECT_TRUE(board::isFedFromAbove(scene->pieces(), scene->cells(), 3, 4));

    takeOff(2, 4);
    startPass();
    ASSERT_EQ(scene->candyAt(2, 4), right);
    EXPECT_TRUE(right->getActionByTag(GameScene::kTagSlide));
    EXPECT_FALSE(scene->candyAt(3, 5)) << "the slid piece's cell waits for the next pass";
    // One row of slide: 1/7 s, not eased.
    EXPECT_NEAR(framesUntilLanded(right), frames(1.0 / 7), 1);
    EXPECT_TRUE(settle());
    EXPECT_TRUE(boardFull()) << boardText();
    EXPECT_EQ(scene->candyAt(2, 5), blocker);
    EXPECT_EQ(scene->candyAt(1, 5), left);
}

TEST_F(GravityTest, AColumnUnderABlockerCompactsThenTakesASlide) {
    ASSERT_TRUE(open(kBlockerLevel));
    std::vector<RefPtr<Candy>> column;
    for (int y = 1; y < 5; ++y) column.push_back(scene->candyAt(2, y));
    takeOff(2, 0);
    startPass();
    EXPECT_TRUE(settle());
    for (int y = 0; y < 4; ++y) EXPECT_EQ(scene->candyAt(2, y), column[y]) << "row " << y;
    EXPECT_TRUE(scene->candyAt(2, 4));
    EXPECT_TRUE(boardFull()) << boardText();
}

// Only a piece running no animation slides: a pulsing countdown bomb or a blinking second-stage
// bomb up-right of a hole leaves it to the piece up-left. With only pulsing bombs around, one
// slides all the same once nothing else falls, so the hole does not stay.
TEST_F(GravityTest, APulsingOrBlinkingBombDoesNotSlideWhileAStillPieceCan) {
    for (bool pulsing : {true, false}) {
        SCOPED_TRACE(pulsing ? "countdown bomb pulsing" : "second-stage bomb blinking");
        ASSERT_TRUE(open(kBlockerLevel));
        if (pulsing) {
            put(3, 5, patternColour(3, 5), play::POWER_DL, 3);
            scene->countDownBombs();  // starts its pulse
            ASSERT_TRUE(scene->candyAt(3, 5)->getActionByTag(GameScene::kCountdownPulseTag));
        } else {
            takeOff(3, 5);
            ASSERT_TRUE(
                scene->placeSecondStageBomb(3, 5, patternColour(3, 5), scene->pendingAreaBombs));
        }
        RefPtr<Candy> bomb = scene->candyAt(3, 5);
        RefPtr<Candy> left = scene->candyAt(1, 5);
        takeOff(2, 4);
        startPass();
        EXPECT_EQ(scene->candyAt(2, 4), left);
        EXPECT_EQ(scene->candyAt(3, 5), bomb);
        EXPECT_TRUE(settle());
        EXPECT_TRUE(boardFull()) << boardText();
    }
}

TEST_F(GravityTest, AHoleOnlyPulsingBombsCanReachIsStillFilled) {
    ASSERT_TRUE(open(kBlockerLevel));
    for (int x : {1, 3}) put(x, 5, patternColour(x, 5), play::POWER_DL, 3);
    scene->countDownBombs();
    RefPtr<Candy> upRight = scene->candyAt(3, 5);
    takeOff(2, 4);
    startPass();
    EXPECT_TRUE(settle());
    EXPECT_EQ(scene->candyAt(2, 4), upRight);
    EXPECT_TRUE(boardFull()) << boardText();
}

// A hole that no fall, portal or slide can reach (under a blocker whose diagonal neighbours
// cannot move either) gets a new plain piece in place once nothing else moves: the still board
// has no empty cell. Where a slide can reach it, the slide fills it (the tests above).
TEST_F(GravityTest, AHoleNothingCanReachGetsANewPieceInPlace) {
    for (int power : {play::POWER_LOCK, play::POWER_COVER}) {
        SCOPED_TRACE(power == play::POWER_LOCK ? "locked neighbours" : "covered neighbours");
        ASSERT_TRUE(open(kBlockerLevel));
        put(1, 5, patternColour(1, 5), power);
        put(3, 5, patternColour(3, 5), power);
        std::vector<RefPtr<Candy>> before = allPieces();  // kept alive: no address is reused
        std::set<Candy*> old;
        for (auto& p : before) old.insert(p.get());
        takeOff(2, 4);
        startPass();
        EXPECT_TRUE(settle());
        EXPECT_TRUE(boardFull()) << boardText();
        EXPECT_TRUE(scene->fallingPieces.empty());
        RefPtr<Candy> filled = scene->candyAt(2, 4);
        ASSERT_TRUE(filled);
        EXPECT_FALSE(old.count(filled.get())) << "a new piece";
        EXPECT_TRUE(filled->piece().isBasicType());
        EXPECT_EQ(filled->piece().power, play::POWER_NONE);
        wait(0.3);
        EXPECT_EQ(filled->getScale(), 1.0f);
        EXPECT_EQ(filled->getPosition(), GameScene::xyToBoxPos(2, 4));
        EXPECT_EQ(scene->candyAt(2, 5)->piece().type, play::TYPE_BLOCKER);
    }
}

// --- "begin" columns ---

TEST_F(GravityTest, ABeginColumnIsNeverRefilledOnlySlidInto) {
    ASSERT_TRUE(open(kBeginLevel));
    std::vector<RefPtr<Candy>> before = allPieces();  // kept alive: no address is reused
    std::set<Candy*> old;
    for (auto& c : before) old.insert(c.get());
    std::set<Candy*> column;
    for (int y = 2; y <= 6; ++y) column.insert(scene->candyAt(2, y));
    RefPtr<Candy> upRight = scene->candyAt(3, 6);

    takeOff(2, 0);
    takeOff(2, 1);
    startPass();
    // The column drops two rows; the lower of the two holes at its top is slid into at once
    // from the up-right neighbour.
    EXPECT_EQ(scene->candyAt(2, 5), upRight);
    EXPECT_TRUE(upRight->getActionByTag(GameScene::kTagSlide));
    EXPECT_TRUE(settle());
    int kept = 0;
    for (int y = 0; y <= 6; ++y) {
        ASSERT_TRUE(scene->candyAt(2, y)) << "row " << y << "\n" << boardText();
        EXPECT_TRUE(old.count(scene->candyAt(2, y)))
            << "new piece in the begin column at row " << y;
        kept += static_cast<int>(column.count(scene->candyAt(2, y)));
    }
    EXPECT_EQ(kept, 5);
    EXPECT_TRUE(boardFull()) << boardText();
}

// --- portals ---

TEST_F(GravityTest, APortalPassesTheEntrancePieceToItsExitAtOnce) {
    ASSERT_TRUE(open(kPortalLevel));
    EXPECT_EQ(scene->cells().markers[4][5], play::MARKER_PORTAL_IN);
    EXPECT_EQ(scene->cells().markers[4][3], play::MARKER_PORTAL_OUT);
    RefPtr<Candy> entrance = scene->candyAt(4, 5);
    RefPtr<Candy> aboveEntrance = scene->candyAt(4, 6);
    std::vector<RefPtr<Candy>> lower = {scene->candyAt(4, 1), scene->candyAt(4, 2),
                                        scene->candyAt(4, 3)};

    takeOff(4, 0);
    startPass();
    for (int y = 0; y < 3; ++y) EXPECT_EQ(scene->candyAt(4, y), lower[y]);
    ASSERT_EQ(scene->candyAt(4, 3), entrance);
    EXPECT_EQ(entrance->getPosition(), GameScene::xyToBoxPos(4, 3)) << "shown at the exit at once";
    EXPECT_TRUE(entrance->getActionByTag(GameScene::kTagTeleport));
    EXPECT_EQ(scene->candyAt(4, 5), aboveEntrance) << "the upper part falls onto the entrance";

    EXPECT_TRUE(settle());
    EXPECT_TRUE(boardFull()) << boardText();
    EXPECT_EQ(scene->candyAt(4, 3), entrance);
    EXPECT_FALSE(scene->candyAt(4, 4)) << "the hole stays a hole";
}

// An entrance holding a piece that cannot move passes nothing: its exit is fed like a column
// start meanwhile, so the cells under the exit never stay empty; once the piece can move again
// the portal passes it as before.
struct StuckEntranceCase {
    const char* what;
    int type, power;
};
const StuckEntranceCase kStuckEntrances[] = {
    {"a covered piece", 2, play::POWER_COVER},
    {"a layered blocker", play::TYPE_BLOCKER + 2, play::POWER_BLOCK},
    {"a locked piece", 1, play::POWER_LOCK},
};

TEST_F(GravityTest, AStuckPortalEntranceLetsItsExitBeFedLikeAColumnStart) {
    for (const StuckEntranceCase& c : kStuckEntrances) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(open(kPortalLevel));
        put(4, 5, c.type, c.power);
        RefPtr<Candy> stuck = scene->candyAt(4, 5);
        std::vector<RefPtr<Candy>> before = allPieces();  // kept alive: no address is reused
        std::set<Candy*> old;
        for (auto& p : before) old.insert(p.get());
        takeOff(4, 0);
        takeOff(4, 1);
        startPass();
        EXPECT_TRUE(settle());
        EXPECT_TRUE(boardFull()) << boardText();
        EXPECT_EQ(scene->candyAt(4, 5), stuck) << "the entrance keeps its piece";
        ASSERT_TRUE(scene->candyAt(4, 3));
        EXPECT_FALSE(old.count(scene->candyAt(4, 3))) << "a new piece at the exit";
    }

    // The lock gone (the last case), the entrance's piece goes through again.
    RefPtr<Candy> freed = scene->candyAt(4, 5);
    freed->setToNormal();
    takeOff(4, 0);
    startPass();
    EXPECT_NE(scene->candyAt(4, 5), freed);
    EXPECT_EQ(scene->candyAt(4, 3), freed) << "passed to the exit";
    EXPECT_TRUE(settle());
    EXPECT_TRUE(boardFull()) << boardText();
}

// --- fruit ---

TEST_F(GravityTest, FruitLeavesAtTheFruitExitAndCountsDown) {
    ASSERT_TRUE(open(kFruitLevel));
    put(4, 1, play::TYPE_FRUIT_XR);
    scene->goals().fruitOnBoard = 1;
    RefPtr<Candy> fruit = scene->candyAt(4, 1);
    int leftBefore = scene->goals().fruitLeft[0], scoreBefore = scene->goals().score;
    takeOff(4, 0);
    startPass();
    framesUntilLanded(fruit);
    ASSERT_FALSE(scene->isObjectValid(fruit.get())) << "taken off on landing at the exit";
    EXPECT_EQ(scene->goals().fruitLeft[0], leftBefore - 1);
    EXPECT_EQ(scene->goals().score, scoreBefore + 10000);
    EXPECT_EQ(effectCount("sounds/xr_down.wav"), 1);
    EXPECT_TRUE(settle());
}

TEST_F(GravityTest, FruitStandingOnTheExitLeavesAtTheStartOfAPass) {
    ASSERT_TRUE(open(kFruitLevel));
    put(4, 0, play::TYPE_FRUIT_CM);
    scene->goals().fruitOnBoard = 1;
    int leftBefore = scene->goals().fruitLeft[1];
    RefPtr<Candy> fruit = scene->candyAt(4, 0);
    startPass();
    ASSERT_NE(scene->candyAt(4, 0), fruit) << "taken off at the start of the pass";
    EXPECT_EQ(scene->goals().fruitLeft[1], leftBefore - 1);
    EXPECT_EQ(scene->goals().fruitOnBoard,
              0 + (scene->candyAt(4, 8) && scene->candyAt(4, 8)->piece().isTransportType()));
    EXPECT_TRUE(settle());
}

struct FruitRefillCase {
    int left0, left1;
    int expectedType;  // 0: a colour
    friend std::ostream& operator<<(std::ostream& out, const FruitRefillCase& c) {
        return out << "fruit left " << c.left0 << "+" << c.left1 << " -> type " << c.expectedType;
    }
};

class FruitRefillTest : public GravityTest,
                        public ::testing::WithParamInterface<FruitRefillCase> {};

TEST_P(FruitRefillTest, TheNextRefillIsFruitWhileTooFewAreOnTheBoard) {
    const FruitRefillCase fc = GetParam();
    ASSERT_TRUE(open(kFruitLevel));
    scene->goals().fruitOnBoardMin = 2;
    scene->goals().fruitOnBoard = 1;
    scene->goals().fruitLeft[0] = fc.left0;
    scene->goals().fruitLeft[1] = fc.left1;
    takeOff(0, 0);
    startPass();
    Candy* refill = scene->candyAt(0, 8);
    ASSERT_TRUE(refill);
    if (fc.expectedType) {
        EXPECT_EQ(refill->piece().type, fc.expectedType);
        EXPECT_EQ(scene->goals().fruitOnBoard, 2);
    } else {
        EXPECT_TRUE(refill->piece().isBasicType()) << refill->piece().type;
        EXPECT_EQ(scene->goals().fruitOnBoard, 1);
    }
    EXPECT_TRUE(settle());
}

INSTANTIATE_TEST_SUITE_P(Counts, FruitRefillTest,
                         ::testing::Values(FruitRefillCase{2, 0, play::TYPE_FRUIT_XR},
                                           FruitRefillCase{0, 3, play::TYPE_FRUIT_CM},
                                           FruitRefillCase{1, 0,
                                                           0},  // min(1, 2) = 1 fruit already there
                                           FruitRefillCase{0, 0, 0}),
                         [](const auto& info) {
                             return "Left" + std::to_string(info.param.left0) + "And" +
                                    std::to_string(info.param.left1);
                         });

// --- countdown bombs and the +5-seconds piece ---

TEST_F(GravityTest, DestroyedCountdownBombsComeBackInTheNextRefills) {
    ASSERT_TRUE(open(kBlockerLevel));
    scene->newBombCountDown = 7;
    scene->pendingBombRefills = 2;
    for (int y = 0; y < 3; ++y) takeOff(0, y);
    startPass();
    // Cells 6, 7, 8 are refilled bottom first: the first two new pieces are the bombs.
    for (int y = 6; y < 9; ++y) ASSERT_TRUE(scene->candyAt(0, y));
    EXPECT_EQ(scene->candyAt(0, 6)->piece().power, play::POWER_DL);
    EXPECT_EQ(scene->candyAt(0, 6)->getCountDown(), 7);
    EXPECT_TRUE(scene->candyAt(0, 6)->countDownLabel);
    EXPECT_EQ(scene->candyAt(0, 7)->piece().power, play::POWER_DL);
    EXPECT_EQ(scene->candyAt(0, 8)->piece().power, play::POWER_NONE);
    EXPECT_EQ(scene->pendingBombRefills, 0);
    EXPECT_TRUE(settle());
}

TEST_F(GravityTest, ARemovedCountdownBombIsReplaced) {
    ASSERT_TRUE(open(kBlockerLevel));
    scene->newBombCountDown = 9;
    put(5, 0, 2, play::POWER_DL, 9);
    scene->poping = true;
    scene->removeCandy(5, 0);
    ASSERT_GT(scene->pendingBombRefills, 0);
    scene->clearResult(1);
    ASSERT_TRUE(scene->candyAt(5, 8));
    EXPECT_EQ(scene->candyAt(5, 8)->piece().power, play::POWER_DL);
    EXPECT_EQ(scene->candyAt(5, 8)->getCountDown(), 9);
    EXPECT_TRUE(settle());
}

TEST_F(GravityTest, FruitRefillsNeverCarryACountdown) {
    ASSERT_TRUE(open(kFruitLevel));
    scene->goals().fruitOnBoardMin = 1;
    scene->goals().fruitOnBoard = 0;
    scene->pendingBombRefills = 1;
    scene->newBombCountDown = 5;
    takeOff(0, 0);
    takeOff(0, 1);
    startPass();
    Candy* fruit = scene->candyAt(0, 7);
    Candy* next = scene->candyAt(0, 8);
    ASSERT_TRUE(fruit && next);
    EXPECT_TRUE(fruit->piece().isTransportType());
    EXPECT_EQ(fruit->piece().power, play::POWER_NONE);
    EXPECT_TRUE(next->piece().isBasicType());
    EXPECT_EQ(next->piece().power, play::POWER_DL)
        << "the replacement bomb waits for a coloured piece";
    EXPECT_EQ(scene->pendingBombRefills, 0);
    EXPECT_TRUE(settle());
}

TEST_F(GravityTest, TimedLevelsRefillAboutOneTimePieceInFifty) {
    ASSERT_TRUE(open(kTimedLevel));
    int made = 0, timed = 0;
    for (int round = 0; round < 40; ++round) {
        scene->goals().secondsLeft = 120;
        for (int y = 0; y < 9; ++y) takeOff(round % 9, y);
        startPass();
        for (int y = 0; y < 9; ++y)
            if (Candy* c = scene->candyAt(round % 9, y)) {
                ++made;
                timed += c->piece().power == play::POWER_TIME;
            }
        ASSERT_TRUE(settle());
        fillPattern();
    }
    EXPECT_EQ(made, 360);
    EXPECT_GE(timed, 1);
    EXPECT_LE(timed, 20);
}

// --- the end of a wave ---

// A frame of cells round a hole in the middle (m6.tmx): chocolate has spread over the tops of
// columns 0 and 1 down to a machine at (0,4) and a blocker at (1,4). The cells under them are
// fed by no column start and reached by no slide (their other neighbours up are holes or fixed
// elements); once nothing else moves they get new pieces, and the still board has no hole.
TEST_F(GravityTest, CellsUnderChocolateCoveredColumnTopsAreFilled) {
    ASSERT_TRUE(open(kBlockerLevel, "share/candy/share/map/m6.tmx"));
    for (int x : {0, 1})
        for (int y = 5; y <= 8; ++y) put(x, y, play::TYPE_CHOCOLATE, play::POWER_BLOCK);
    put(0, 4, play::TYPE_MACHINE, play::POWER_BLOCK);
    put(1, 4, play::TYPE_BLOCKER + 1, play::POWER_BLOCK);
    for (auto [x, y] : {std::pair{0, 3}, {0, 2}, {1, 3}}) takeOff(x, y);
    startPass();
    EXPECT_TRUE(settle());
    EXPECT_TRUE(boardFull()) << boardText();
    EXPECT_EQ(scene->candyAt(0, 8)->piece().type, play::TYPE_CHOCOLATE) << "the elements stay";
    EXPECT_EQ(scene->candyAt(0, 4)->piece().type, play::TYPE_MACHINE);
}

TEST_F(GravityTest, AWaveWithoutLinesEndsWithoutPraise) {
    ASSERT_TRUE(open(kBlockerLevel));
    size_t overlays = scene->overlayLayer->getChildren().size();
    takeOff(8, 0);
    startPass();
    EXPECT_TRUE(settle(2));
    EXPECT_TRUE(scene->fallingPieces.empty());
    EXPECT_EQ(scene->overlayLayer->getChildren().size(), overlays);
    EXPECT_EQ(effectCount("sounds/drop.wav"), 1) << "one drop sound per wave";
}

TEST_F(GravityTest, ASecondWaveCountsAsComboTwoAndEndsWithPraise) {
    ASSERT_TRUE(open(kBlockerLevel));
    // Column 6 drops one row onto row 0, where its colour c completes (6,0) (7,0) (8,0).
    int c = patternColour(6, 1);
    put(7, 0, c);
    put(8, 0, c);
    RefPtr<Candy> dropping = scene->candyAt(6, 1);
    takeOff(6, 0);
    int scoreBefore = scene->goals().score;
    startPass();
    framesUntilLanded(dropping);
    ASSERT_FALSE(scene->isObjectValid(dropping.get())) << "the line it lands in is cleared";
    // Three plain pieces and the line bonus at combo 2: 3 x 60 + 60 x 2.
    EXPECT_EQ(scene->goals().score - scoreBefore, 300);
    EXPECT_EQ(scene->lastDropCombo, 1);

    size_t overlays = scene->overlayLayer->getChildren().size();
    bool praised = false, secondWave = false;
    for (int f = 0; f < 600 && !scene->isInputAccepted(); ++f) {
        driver->step();
        praised |= scene->overlayLayer->getChildren().size() > overlays;
        secondWave |= scene->lastDropCombo == 2;
    }
    EXPECT_TRUE(secondWave);
    EXPECT_EQ(effectCount("sounds/drop.wav"), 2) << "one drop sound per wave";
    EXPECT_TRUE(praised);
    EXPECT_TRUE(scene->isInputAccepted());
}

TEST_F(GravityTest, PraiseGrowsForHalfASecondThenRisesThenSettles) {
    ASSERT_TRUE(open(kBlockerLevel));
    size_t overlays = scene->overlayLayer->getChildren().size();
    scene->poping = true;
    scene->onClearEndFinish(2);
    ASSERT_EQ(scene->overlayLayer->getChildren().size(), overlays + 1);
    engine::Node* praise = scene->overlayLayer->getChildren().back().get();
    EXPECT_FLOAT_EQ(praise->getScale(), 0);
    float y0 = praise->getPosition().y;
    driver->advance(0.5);
    EXPECT_NEAR(praise->getScale(), 1, 1e-3);
    EXPECT_NEAR(praise->getPosition().y, y0, 1e-3);
    EXPECT_FALSE(scene->isInputAccepted());
    driver->advance(0.5);
    driver->step();
    EXPECT_TRUE(scene->isInputAccepted()) << "the settle step runs at the end of the praise";
}

TEST_F(GravityTest, ASlideThatMakesALineScoresItAsAFirstWave) {
    ASSERT_TRUE(open(kBlockerLevel));
    // A locked piece holds column 2 like the blocker, but a match beside it leaves it alone.
    put(2, 5, 4, play::POWER_LOCK);
    int c = 1;
    put(0, 4, c);
    put(1, 4, c);
    put(3, 5, c);
    put(3, 4, 2);
    put(2, 3, 3);
    put(1, 5, 5);
    RefPtr<Candy> slider = scene->candyAt(3, 5);
    takeOff(2, 4);
    int scoreBefore = scene->goals().score;
    startPass();
    ASSERT_EQ(scene->candyAt(2, 4), slider);
    framesUntilLanded(slider);
    ASSERT_FALSE(scene->isObjectValid(slider.get())) << "the line it lands in is cleared";
    EXPECT_EQ(scene->goals().score - scoreBefore, 3 * 60 + 60);
    EXPECT_TRUE(settle());
}

TEST_F(GravityTest, PendingSecondStageBombsExplodeOnceTheBoardIsStill) {
    ASSERT_TRUE(open(kBlockerLevel));
    put(6, 4, 3, play::POWER_BZ);
    RefPtr<Candy> bomb = scene->candyAt(6, 4);
    bomb->piece().stateCounter = 1;
    scene->pendingAreaBombs.push_back(bomb);
    // A listed bomb that has left the board is dropped, never acted on.
    RefPtr<Candy> gone = scene->candyAt(0, 8);
    takeOff(0, 8);
    scene->pendingAreaBombs.insert(scene->pendingAreaBombs.begin(), gone);

    takeOff(6, 0);
    startPass();
    // The bomb falls with its column and goes off where it landed, not before.
    EXPECT_TRUE(scene->isObjectValid(bomb.get()));
    framesUntilLanded(bomb);
    driver->step();
    EXPECT_TRUE(scene->pendingAreaBombs.empty());
    EXPECT_TRUE(settle());
    EXPECT_TRUE(scene->pendingAreaBombs.empty());
    EXPECT_FALSE(scene->isObjectValid(bomb.get())) << "the bomb went off";
    EXPECT_TRUE(boardFull()) << boardText();
}

TEST_F(GravityTest, AFallingPieceTakenOffTheBoardDoesNotHoldTheWaveOpen) {
    ASSERT_TRUE(open(kBlockerLevel));
    takeOff(8, 0);
    startPass();
    driver->step();
    RefPtr<Candy> falling = scene->candyAt(8, 4);
    ASSERT_TRUE(falling && falling->piece().moving);
    takeOff(8, 4);
    EXPECT_TRUE(settle(3));
    EXPECT_TRUE(scene->fallingPieces.empty());
    EXPECT_TRUE(boardFull()) << boardText();
}

// --- determinism ---

TEST_F(GravityTest, SameSeedSameRemovalsSameBoard) {
    auto run = [this] {
        engine::Random::shared().seed(42);
        openLevel(kBlockerLevel);
        for (int move = 0; move < 30; ++move) {
            // Take off a random row of three, as a match would, and let the board settle.
            int x = static_cast<int>(engine::arc4random() % 7),
                y = static_cast<int>(engine::arc4random() % 9);
            for (int i = 0; i < 3; ++i)
                if (scene->candyAt(x + i, y) && scene->candyAt(x + i, y)->piece().canMove())
                    takeOff(x + i, y);
            startPass();
            if (!settle()) return std::string("stuck");
        }
        return boardText() + std::to_string(scene->goals().score);
    };
    std::string first = run();
    std::string second = run();
    EXPECT_NE(first, "stuck");
    EXPECT_EQ(first, second);
}

// The first swap in board order that makes a line of plain colours.
bool findLineSwap(GameScene* s, int& x, int& y, char& dir) {
    // The colours listed, to try each swap on.
    play::Grid<int> colours{};
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) {
            const Candy* c = s->candyAt(i, j);
            colours[i][j] = c && c->piece().isBasicType() ? c->piece().type : 0;
        }
    auto typeAt = [&colours](int i, int j) {
        return i >= 0 && i < 9 && j >= 0 && j < 9 ? colours[i][j] : 0;
    };
    auto lineThrough = [&](int i, int j) {
        int k = typeAt(i, j);
        if (!k) return false;
        auto run = [&](int dx, int dy) {
            int n = 0;
            while (typeAt(i + dx * (n + 1), j + dy * (n + 1)) == k) ++n;
            return n;
        };
        return run(-1, 0) + run(1, 0) >= 2 || run(0, -1) + run(0, 1) >= 2;
    };
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j)
            for (char d : {'r', 'u'}) {
                int ni = d == 'r' ? i + 1 : i, nj = d == 'u' ? j + 1 : j;
                Candy* a = s->candyAt(i, j);
                Candy* b = s->candyAt(ni, nj);
                if (!a || !b || !a->piece().canMove() || !b->piece().canMove()) continue;
                std::swap(colours[i][j], colours[ni][nj]);
                bool line = lineThrough(i, j) || lineThrough(ni, nj);
                std::swap(colours[i][j], colours[ni][nj]);
                if (line) {
                    x = i, y = j, dir = d;
                    return true;
                }
            }
    return false;
}

TEST_F(GravityTest, SameSeedSameSwapsSameBoardAndScore) {
    auto run = [this](uint64_t seed) {
        engine::Director::getInstance().reset();
        engine::Random::shared().seed(seed);
        if (!openLevel(kBlockerLevel)) return std::string("no level");
        for (int move = 0; move < 25; ++move) {
            int x, y;
            char d;
            if (!findLineSwap(scene, x, y, d)) {
                driver->advance(3);  // a board without moves is reshuffled
                settle();
                continue;
            }
            int steps = scene->goals().movesLeft;
            swap(x, y, d);
            if (!settle()) return std::string("stuck");
            if (scene->goals().movesLeft == steps) return std::string("swaps do nothing");
        }
        return boardText() + "score " + std::to_string(scene->goals().score);
    };
    std::string first = run(42);
    for (const char* broken : {"no level", "stuck", "swaps do nothing"}) ASSERT_NE(first, broken);
    EXPECT_EQ(first, run(42));
    EXPECT_NE(first, run(43));
}

}  // namespace
