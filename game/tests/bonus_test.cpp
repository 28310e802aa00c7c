// The end-of-level bonus: when it starts, the banner, the award pieces and the striped awards.
#include <cstdio>
#include <set>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "play/game_scene.h"
#include "play_fixture.h"

namespace {

using play::Candy;
using play::GameScene;
using playtest::json;

// Each case follows one pattern: open a level, write the goal counters straight into the scene,
// call awardTime or let a settle call it, then advance time with wait and read back the pieces,
// the step label, the overlays and the logged lines. The helpers work on the scene currently open.
// BonusSequenceTest, further down, builds on this fixture to run the bonus through to the decision
// on the level.
class BonusTest : public playtest::PlayTest {
protected:
    // Plain pieces everywhere a special stands, so a case starts from a board without specials.
    void clearSpecials() {
        // Only powers 1 to 4 are replaced, each by a plain piece of the same type on the same
        // cell. Empty cells and pieces with other powers stay as they are.
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y)
                if (Candy* c = scene->candyAt(x, y);
                    c && c->piece().power >= 1 && c->piece().power <= 4)
                    put(x, y, c->piece().type, play::POWER_NONE);
    }
    // Award pieces are found among the children of the effect layer, not on the board, and the
    // cast skips other nodes there. The pointers are borrowed from the layer, so don't keep them
    // across a wait: the pieces leave the layer when they land.
    std::vector<Candy*> awardPieces() const {
        std::vector<Candy*> out;
        for (auto& c : scene->effectLayer->getChildren())
            if (auto* p = dynamic_cast<Candy*>(c.get()); p && p->piece().power == play::POWER_AWARD)
                out.push_back(p);
        return out;
    }
    // Looks at the 81 board cells only, so an award piece still on the effect layer is not
    // counted.
    int countPower(int power) const {
        int n = 0;
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) {
                const Candy* c = scene->candyAt(x, y);
                // The comparison binds first, then the null check, so an empty cell adds 0 and a
                // match adds 1.
                n += c && c->piece().power == power;
            }
        return n;
    }
    // The text the player sees, which can lag behind goals().movesLeft: on an ice level the
    // counter is 0 at once while the label still reads "4".
    std::string stepLabel() const { return scene->lbLeftStep->getString(); }
};

struct StartCase {
    const char* what;
    int level;
    // Written to secondsLeft for level 4 and to movesLeft for the other levels.
    int leftStep;  // seconds for the timed level
    bool special;  // a striped piece on the board
    // State before the call; true stands for a bonus whose banner has already been shown.
    bool bonusPhase;
    // The expected return value of awardTime.
    bool starts;
};

// 1 score, 2 ice (goal met), 3 fruit (goal met), 4 timed, 9 collection (goal met).
const StartCase kStartCases[] = {
    {"score level out of moves, no special", 1, 0, false, false, false},
    {"score level out of moves, a special", 1, 0, true, false, true},
    {"score level, specials already fired", 1, 0, true, true, false},
    {"score level with moves left", 1, 3, true, false, false},
    {"timed level out of time, a special", 4, 0, true, false, true},
    {"timed level with time left", 4, 30, true, false, false},
    {"ice gone with moves left", 2, 4, false, false, true},
    {"ice gone with no move left", 2, 0, true, false, false},
    {"fruit down with moves left, a special", 3, 7, true, false, true},
    {"collection met with moves left, during the bonus", 9, 2, true, true, true},
};

TEST_F(BonusTest, AwardTimeStartsABonusOnlyWhenThereIsSomethingToAward) {
    for (const StartCase& c : kStartCases) {
        SCOPED_TRACE(c.what);
        GameScene* s = open(c.level);
        ASSERT_NE(s, nullptr);
        clearSpecials();
        if (c.special) put(4, 4, 2, play::POWER_H);
        (c.level == 4 ? s->goals().secondsLeft : s->goals().movesLeft) = c.leftStep;
        // Ice, fruit and collection targets are zeroed on every level, so in the rows with such a
        // goal only the moves left decide.
        s->goals().iceLeft = 0;
        s->goals().fruitLeft[0] = s->goals().fruitLeft[1] = 0;
        s->goals().targetLeft[0] = s->goals().targetLeft[1] = s->goals().targetLeft[2] = 0;
        s->bonusPhase = c.bonusPhase;
        // Checks the setup itself: a special that clearSpecials missed would make a row pass or
        // fail for the wrong reason.
        EXPECT_EQ(s->hasPowerCandy(), c.special);
        EXPECT_EQ(s->awardTime(), c.starts);
        if (!c.starts) {
            // Three seconds is well past the moment a banner would appear. In rows that begin with
            // bonusPhase false, the flag would also give away a banner that had come and gone.
            wait(3.0);
            EXPECT_EQ(overlayCount(), 0u) << "no banner";
            EXPECT_EQ(s->bonusPhase, c.bonusPhase);
        }
    }
}

TEST_F(BonusTest, BannerShowsOneSecondAfterTheSettleAndLeavesBeforeTheAward) {
    GameScene* s = open(2);
    ASSERT_NE(s, nullptr);
    clearSpecials();
    s->goals().iceLeft = 0;
    s->goals().movesLeft = 4;
    ASSERT_TRUE(s->awardTime());
    // The waits add up: samples are taken at 0.9 s, 1.1 s and 3.1 s after awardTime, on either
    // side of the banner's start and after its end.
    wait(0.9);
    EXPECT_EQ(overlayCount(), 0u);
    EXPECT_FALSE(s->bonusPhase);
    wait(0.2);
    EXPECT_EQ(overlayCount(), 1u);
    EXPECT_TRUE(s->bonusPhase);
    EXPECT_TRUE(awardPieces().empty());
    wait(2.0);
    EXPECT_EQ(overlayCount(), 0u);
    EXPECT_EQ(awardPieces().size(), 4u);
}

TEST_F(BonusTest, IceLevelTurnsEachMoveLeftIntoAnAwardPieceOnItsOwnCell) {
    GameScene* s = open(6);
    ASSERT_NE(s, nullptr);
    clearSpecials();
    s->goals().iceLeft = 0;
    s->goals().movesLeft = 4;
    s->bonusPhase = true;  // the banner has been shown
    int before = s->goals().score;
    // With bonusPhase already true there is no banner delay, so the pieces exist as soon as the
    // call returns.
    ASSERT_TRUE(s->awardTime());
    std::vector<Candy*> pieces = awardPieces();
    ASSERT_EQ(pieces.size(), 4u);
    // The set drops repeated indexes, so a size of 4 proves that no two pieces share a cell.
    std::set<int> cells;
    for (Candy* p : pieces) cells.insert(p->getIdx());
    EXPECT_EQ(cells.size(), 4u) << "four different cells";
    EXPECT_EQ(s->goals().movesLeft, 0);
    // The counter counts the moves down as the award pieces land, one by one.
    std::vector<std::string> shown = {stepLabel()};
    // Steps one frame at a time, about 1.3 s in all, and records the label only when it changes. A
    // longer wait could jump over a value and break the exact sequence.
    for (int i = 0; i < 80; ++i) {
        wait(1.0 / 60);
        if (stepLabel() != shown.back()) shown.push_back(stepLabel());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"4", "3", "2", "1", "0"}));
    EXPECT_TRUE(awardPieces().empty());
    // Each move is worth at least 3000, here 12000 in all; the lower bound leaves room for other
    // points.
    EXPECT_GE(s->goals().score - before, 4 * 3000);
}

TEST_F(BonusTest, AwardPiecesStopAtTheNumberOfOccupiedCells) {
    GameScene* s = open(2);
    ASSERT_NE(s, nullptr);
    // Empties every cell except (3,0) and (3,1), so six moves meet only two pieces.
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y)
            if (!(x == 3 && y <= 1)) {
                s->takeOffCell(x, y);
            }
    s->goals().iceLeft = 0;
    s->goals().movesLeft = 6;
    s->bonusPhase = true;
    ASSERT_TRUE(s->awardTime());
    EXPECT_EQ(awardPieces().size(), 2u);
    EXPECT_EQ(s->goals().movesLeft, 0) << "the moves beyond the pieces are used up all the same";
}

TEST_F(BonusTest, FruitLevelConvertsAtMostThreeMovesPerAwardStep) {
    GameScene* s = open(7);
    ASSERT_NE(s, nullptr);
    clearSpecials();
    s->goals().fruitLeft[0] = s->goals().fruitLeft[1] = 0;
    s->goals().movesLeft = 7;
    s->bonusPhase = true;
    ASSERT_TRUE(s->awardTime());
    // One step takes min(3, 7) = 3 moves, leaving 4. Unlike on the ice level, the label follows at
    // once.
    EXPECT_EQ(s->goals().movesLeft, 4);
    EXPECT_EQ(stepLabel(), "4");
    wait(0.25);  // converted, not fired yet
    EXPECT_EQ(countPower(play::POWER_H), 3) << "four moves left (even): row clearers";
    EXPECT_EQ(countPower(play::POWER_S), 0);
}

TEST_F(BonusTest, ScoreLevelFiresTheSpecialsLeftAfterTheBanner) {
    GameScene* s = open(1);
    ASSERT_NE(s, nullptr);
    clearSpecials();
    put(1, 1, 3, play::POWER_H);
    put(6, 7, 2, play::POWER_S);
    s->goals().movesLeft = 0;
    std::vector<std::string> pops;
    // rfind with position 0 is a prefix test. The lambda refers to the local pops, so it must not
    // outlive this function.
    engine::setLogSink([&](engine::LogPriority, const std::string&, const std::string& line) {
        if (line.rfind("popH x:", 0) == 0 || line.rfind("popS x:", 0) == 0) pops.push_back(line);
    });
    ASSERT_TRUE(s->awardTime());
    // This wait and the next sample 2.9 s and 3.1 s, just before and just after the specials fire.
    wait(2.9);
    EXPECT_TRUE(pops.empty()) << "nothing fires during the banner";
    EXPECT_EQ(countPower(play::POWER_H) + countPower(play::POWER_S), 2);
    wait(0.2);
    engine::setLogSink({});
    // The validity check comes first, so the power is read only from a valid piece. The cell may
    // be empty or hold another piece by now; only a striped piece still standing there fails.
    EXPECT_FALSE(s->isObjectValid(s->candyAt(1, 1)) &&
                 s->candyAt(1, 1)->piece().power == play::POWER_H);
    EXPECT_GE(pops.size(), 2u);
}

// The whole bonus, driven by the real settle and cascade.
class BonusSequenceTest : public BonusTest {
protected:
    void SetUp() override {
        BonusTest::SetUp();
        engine::setLogSink([this](engine::LogPriority, const std::string&,
                                  const std::string& line) {
            int kind = 0, left = 0;
            // sscanf returns 2 only when both numbers were read, so other log lines add nothing.
            if (std::sscanf(line.c_str(), "awardTime stageType: %d, leftStep: %d", &kind, &left) ==
                2)
                settledSteps.push_back(left);
        });
    }
    void TearDown() override {
        // The sink captures this fixture, so it is removed before the base class tears down.
        engine::setLogSink({});
        BonusTest::TearDown();
    }
    // The settle that follows the move which met the goal or used the last move.
    bool settleAndFinish() {
        // No case leaves -100 steps, so the stored step differs from the one about to settle.
        scene->lastSettledStep = -100;
        scene->onHintHide(nullptr);
        return driver->runUntil([this] { return scene->finishJudged; }, 60);
    }

    // Grows for the whole test and is not cleared by settleAndFinish.
    std::vector<int> settledSteps;  // leftStep at each settle
};

TEST_F(BonusSequenceTest, IceLevelClearedWithFourMovesLeftDropsFourAwardsThenWins) {
    GameScene* s = open(2);
    ASSERT_NE(s, nullptr);
    clearSpecials();
    s->goals().iceLeft = 0;
    s->goals().movesLeft = 4;
    ASSERT_TRUE(settleAndFinish());
    // The first settle sees 4 moves and brings the banner; the awards use all four, and their
    // cascade settles at 0.
    EXPECT_EQ(settledSteps, (std::vector<int>{4, 0}));
    EXPECT_EQ(stepLabel(), "0");
    EXPECT_GE(s->goals().score, 4 * 3000);
    wait(4.0);
    EXPECT_EQ(dialogNames(), std::vector<std::string>{play::kWinDialog});
}

TEST_F(BonusSequenceTest, FruitLevelWithSevenMovesLeftConvertsThreeThreeAndOne) {
    GameScene* s = open(3);
    ASSERT_NE(s, nullptr);
    clearSpecials();
    s->goals().fruitLeft[0] = s->goals().fruitLeft[1] = 0;
    s->goals().movesLeft = 7;
    ASSERT_TRUE(settleAndFinish());
    // The first settle starts the banner; each award step uses min(3, moves left) moves and its
    // cascade settles into the next one.
    ASSERT_GE(settledSteps.size(), 4u);
    EXPECT_EQ(settledSteps.front(), 7);
    // Only the last three entries are compared, so extra settles before the first award step do no
    // harm. The size check above keeps end() - 3 inside the vector. The moves run 7, 4, 1, 0.
    std::vector<int> steps(settledSteps.end() - 3, settledSteps.end());
    EXPECT_EQ(steps, (std::vector<int>{4, 1, 0}));
    EXPECT_EQ(stepLabel(), "0");
    EXPECT_GE(s->goals().score, 7 * 3000);
}

TEST_F(BonusSequenceTest, ScoreLevelEndingWithTwoStripedPiecesFiresBothBeforeTheResult) {
    GameScene* s = open(1);
    ASSERT_NE(s, nullptr);
    clearSpecials();
    put(1, 1, 3, play::POWER_H);
    put(6, 7, 2, play::POWER_S);
    s->goals().movesLeft = 0;
    int before = s->goals().score;
    ASSERT_TRUE(settleAndFinish());
    EXPECT_TRUE(s->bonusPhase);
    EXPECT_GT(s->goals().score, before);
    EXPECT_EQ(settledSteps.front(), 0);
    // One settle before the specials fire and at least one after their cascade.
    EXPECT_GE(settledSteps.size(), 2u);
}

TEST_F(BonusSequenceTest, ScoreLevelEndingWithoutSpecialsShowsNoBanner) {
    GameScene* s = open(1);
    ASSERT_NE(s, nullptr);
    clearSpecials();
    s->goals().movesLeft = 0;
    s->goals().score = 1000;
    ASSERT_TRUE(settleAndFinish());
    EXPECT_FALSE(s->bonusPhase);
    EXPECT_EQ(settledSteps, std::vector<int>{0});
}

TEST_F(BonusSequenceTest, CollectionMetBelowOneStarPlaysTheBonusAndIsStillLost) {
    GameScene* s = open(12);
    ASSERT_NE(s, nullptr);
    clearSpecials();
    s->goals().targetLeft[0] = s->goals().targetLeft[1] = s->goals().targetLeft[2] = 0;
    s->goals().movesLeft = 1;
    ASSERT_TRUE(settleAndFinish());
    EXPECT_TRUE(s->bonusPhase);
    EXPECT_GE(s->goals().score, 3000);
    // The single move left adds its 3000, but the score must stay under the first star for the
    // loss to be tested.
    EXPECT_LT(s->goals().score, 50000);
    EXPECT_EQ(usageEvents("game_finish_score_12").at(0)["success"], "false");
}

// A colour bomb left for the bonus on the top row: its cell refills within a fifth of a second,
// while its sparks hit their pieces only after 0.3 s. The level is decided on the score after the
// last hit, and that is the score reported, stored and starred.
TEST_F(BonusSequenceTest, AColourBombsLateHitsCountBeforeTheLevelIsDecided) {
    GameScene* s = open(17);  // one move; stars at 1, 300, 100000
    ASSERT_NE(s, nullptr);
    clearSpecials();
    put(4, 8, 1, play::POWER_CS);
    s->goals().movesLeft = 0;
    ASSERT_TRUE(settleAndFinish());
    // Taken as soon as the level is judged; the score, the reported event and the stored maximum
    // are all compared with this number.
    const int judged = s->goals().score;
    wait(6.0);  // anything still landing, the banner, the dialog
    EXPECT_EQ(s->goals().score, judged) << "no point after the decision";
    // 300 is the second star's threshold, which is why the event must report two stars.
    EXPECT_GE(judged, 300);
    std::vector<json> events = usageEvents("game_finish_score_17");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["__ct__"], std::to_string(judged));
    EXPECT_EQ(events[0]["success"], "true");
    EXPECT_EQ(events[0]["star"], "2");
    EXPECT_EQ(data::GameData::getInstance()->getLevelMaxScore(17), judged);
    EXPECT_EQ(dialogNames(), std::vector<std::string>{play::kWinDialog});
}

// The bonus sets off a colour bomb left on the board with a colour of the level drawn at random
// (board/colour_bomb.h), as a striped piece or an area bomb would, not always the same one.
TEST_F(BonusSequenceTest, AColourBombTheBonusSetsOffTakesARandomColourOfTheLevel) {
    std::set<int> colours;
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        // Seeded before the level opens, so the board and the later draw are the same on each run
        // of the test.
        engine::Random::shared().seed(seed);
        GameScene* s = open(17);
        ASSERT_NE(s, nullptr);
        clearSpecials();
        put(4, 8, 1, play::POWER_CS);
        std::vector<int> fired;
        // Replaces the fixture's sink, so settledSteps is not filled in this test.
        engine::setLogSink([&fired](engine::LogPriority, const std::string&,
                                    const std::string& line) {
            int x = 0, y = 0, colour = 0;
            if (std::sscanf(line.c_str(), "popCS x: %d, y: %d, otherType: %d", &x, &y, &colour) ==
                3)
                fired.push_back(colour);
        });
        s->goals().movesLeft = 0;
        ASSERT_TRUE(settleAndFinish()) << "seed " << seed;
        engine::setLogSink({});
        ASSERT_EQ(fired.size(), 1u) << "seed " << seed;
        EXPECT_GE(fired[0], 1);
        EXPECT_LE(fired[0], s->colorCount);
        colours.insert(fired[0]);
    }
    // Two different colours are enough to rule out a fixed choice. The seeds are fixed, so the
    // outcome does not vary between runs.
    EXPECT_GE(colours.size(), 2u) << "six seeds, one colour each";
}

}  // namespace
