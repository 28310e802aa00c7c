// Moves, score, the end decision of a level and what a result changes in the profile.
#include "engine/io/settings_store.h"
#include "engine/nodes/progress_timer.h"
#include "engine/text/label_bmfont.h"
#include "play/game_scene.h"
#include "play_fixture.h"

namespace {

using play::GameScene;
using playtest::json;

// Plays the end of a level without playing the board: a test opens a level, writes the scene's
// goal counters directly and calls judgeFinish, or lets the scene's clock reach it. The verdict is
// then read back from the scene's flags, the analytics log, the dialogs opened and the stored
// profile. Banners and dialogs follow on the scene's timeline, so tests that look at them wait
// first. The remaining tests cover the counters themselves: move and second labels, low-count
// warnings, the score bar and the level snapshot. The helpers here read the fixture's current
// scene, so a level must be opened before they are called.
class MovesScoreTest : public playtest::PlayTest {
protected:
    // Gives an empty string when the label does not exist, so a missing label shows up as a failed
    // comparison instead of a crash.
    std::string stepLabel() const {
        return scene->lbLeftStep ? scene->lbLeftStep->getString() : "";
    }
    // Warnings are recognised by tag 1 among the label's children; each comparison adds 0 or 1.
    // Unlike stepLabel, this needs the label to exist.
    size_t warningCount() const {
        size_t n = 0;
        for (auto& c : scene->lbLeftStep->getChildren()) n += c->getTag() == 1;
        return n;
    }
    // Ticks onUpdate once per second under kClockKey, the key the scene's clock is later looked up
    // by. Set secondsLeft before waiting, since the first tick comes one second after this call.
    void startClock() {
        GameScene* s = scene;
        s->schedule([s](float dt) { s->onUpdate(dt); }, 1.0f, GameScene::kClockKey);
    }
};

// One row of the verdict table. The goal fields hold what is still missing, so zero or less means
// met: a fruit count of -1 is one more than asked for.
struct EndCase {
    const char* what;
    int level;
    int score;
    int leftStep;  // seconds left for the timed levels
    int jelly;
    int fruit0, fruit1;
    int target0, target1, target2, target3;
    // The value judgeFinish must return. When it is false, the win and stars columns are not
    // compared.
    bool over;
    bool win;
    int stars;
};

// Goal kinds by level: 1 score, 2 ice, 3 fruit, 4 timed, 9 collection (three targets), 10
// collection (four), 11 kind 6. Stars at 1000 / 2000 / 3000.
const EndCase kEndCases[] = {
    {"score short of one star", 1, 999, 0, 0, 0, 0, 0, 0, 0, 0, true, false, 0},
    {"score exactly one star", 1, 1000, 0, 0, 0, 0, 0, 0, 0, 0, true, true, 1},
    {"score exactly two stars", 1, 2000, 0, 0, 0, 0, 0, 0, 0, 0, true, true, 2},
    {"score exactly three stars", 1, 3000, 0, 0, 0, 0, 0, 0, 0, 0, true, true, 3},
    {"moves left: not over", 1, 5000, 1, 0, 0, 0, 0, 0, 0, 0, false, false, 0},
    {"ice gone, score short", 2, 900, 0, 0, 0, 0, 0, 0, 0, 0, true, false, 0},
    {"ice left, score reached", 2, 5000, 0, 1, 0, 0, 0, 0, 0, 0, true, false, 3},
    {"ice gone, score reached", 2, 1000, 0, 0, 0, 0, 0, 0, 0, 0, true, true, 1},
    {"ice gone early: the bonus decides, not this", 2, 5000, 3, 0, 0, 0, 0, 0, 0, 0, false, false,
     0},
    {"one fruit still up", 3, 5000, 0, 0, 0, 1, 0, 0, 0, 0, true, false, 3},
    {"both fruit down (one over)", 3, 1500, 0, 0, -1, 0, 0, 0, 0, 0, true, true, 1},
    {"timed: time up", 4, 1200, 0, 0, 0, 0, 0, 0, 0, 0, true, true, 1},
    {"timed: seconds left", 4, 5000, 3, 0, 0, 0, 0, 0, 0, 0, false, false, 0},
    {"collection met", 9, 2500, 0, 0, 0, 0, 0, -2, 0, 0, true, true, 2},
    {"collection: third target short", 9, 2500, 0, 0, 0, 0, 0, 0, 1, 0, true, false, 2},
    {"collection: fourth target not required", 10, 2500, 0, 0, 0, 0, 0, 0, 0, 4, true, true, 2},
    {"other kinds judge like a score level", 11, 999, 0, 3, 1, 1, 1, 1, 1, 1, true, false, 0},
};

// Opens a new scene for each row, sets all counters, judges once and follows the result through to
// the dialog.
TEST_F(MovesScoreTest, JudgeFinishWinsAndLosesByTheGoalTable) {
    for (const EndCase& c : kEndCases) {
        SCOPED_TRACE(c.what);
        GameScene* s = open(c.level);
        ASSERT_NE(s, nullptr);
        s->goals().score = c.score;
        (c.level == 4 ? s->goals().secondsLeft : s->goals().movesLeft) = c.leftStep;
        s->goals().iceLeft = c.jelly;
        s->goals().fruitLeft[0] = c.fruit0;
        s->goals().fruitLeft[1] = c.fruit1;
        int targets[4] = {c.target0, c.target1, c.target2, c.target3};
        for (int i = 0; i < 4; ++i) s->goals().targetLeft[i] = targets[i];
        // Several rows share a level and therefore an event id, so the check counts from this
        // number rather than from zero.
        size_t before = usageEvents("game_finish_score_" + std::to_string(c.level)).size();

        EXPECT_EQ(s->judgeFinish(), c.over);
        // A level that is not over must stay unjudged, or a later call could not decide it.
        EXPECT_EQ(s->finishJudged, c.over);
        std::vector<json> events = usageEvents("game_finish_score_" + std::to_string(c.level));
        if (!c.over) {
            EXPECT_EQ(events.size(), before);
            continue;
        }
        ASSERT_EQ(events.size(), before + 1);
        const json& e = events.back();
        // The event carries all its values as text, including the flag and the numbers.
        EXPECT_EQ(e["success"], c.win ? "true" : "false");
        // Stars follow the score alone, even on a loss: 5000 points with one ice left reports
        // three stars and success "false".
        EXPECT_EQ(e["star"], std::to_string(c.stars));
        EXPECT_EQ(e["__ct__"], std::to_string(c.score));
        wait(4.0);  // the banner
        // A win opens the win dialog. A loss opens the fail dialog up to level 4 and the continue
        // offer above it, so a loss on level 3 fails outright while one on level 9 can go on.
        const char* dialog = c.win         ? play::kWinDialog
                             : c.level > 4 ? play::kContinueDialog
                                           : play::kFailDialog;
        // Comparing the whole list also proves that no second dialog opened.
        EXPECT_EQ(dialogNames(), std::vector<std::string>{dialog});
    }
}

// Follows one loss on level 5 through a repeated call, the continue offer and a second verdict
// after moves were added.
TEST_F(MovesScoreTest, JudgeFinishDecidesOnceUntilMovesAreAdded) {
    GameScene* s = open(5);
    ASSERT_NE(s, nullptr);
    // Below the 1000 points of the first star, so running out of moves is a loss.
    s->goals().score = 100;
    s->goals().movesLeft = 0;
    s->usedStepCount = 20;
    s->usedPropCount = 2;
    ASSERT_TRUE(s->judgeFinish());
    // A repeated call still answers true but must not report again; the event count below stays at
    // one.
    EXPECT_TRUE(s->judgeFinish());
    EXPECT_TRUE(s->isFinish);
    ASSERT_EQ(usageEvents("game_finish_score_5").size(), 1u);
    json e = usageEvents("game_finish_score_5")[0];
    // The whole object is compared, so an extra or missing parameter fails too.
    EXPECT_EQ(e, json({{"__ct__", "100"},
                       {"success", "false"},
                       {"step", "20"},
                       {"prop", "2"},
                       {"star", "0"}}));
    EXPECT_EQ(usageEvents("game_finish_fail"), std::vector<json>{json({{"level", "5"}})});
    EXPECT_EQ(gameCalls("GAMission::onFailed"),
              std::vector<json>{json::array({"mission5", "fail"})});

    // Level 5 and up: the continue offer first, no banner yet.
    wait(4.0);
    ASSERT_EQ(s->openedDialogs.size(), 1u);
    EXPECT_EQ(s->openedDialogs[0].name, play::kContinueDialog);
    EXPECT_EQ(s->openedDialogs[0].value, 2);
    EXPECT_EQ(overlayCount(), 0u);

    // Five more moves: playing again, and the next time the moves run out the level is judged anew.
    s->addStep(5);
    // Both flags have to be cleared: isFinish marks the level as ended, and a finishJudged left
    // set would keep the next verdict from being made.
    EXPECT_FALSE(s->isFinish);
    EXPECT_FALSE(s->finishJudged);
    EXPECT_EQ(s->goals().movesLeft, 5);
    // Counts the calls, not the moves: one call adding five moves gives 1.
    EXPECT_EQ(s->addStepCount, 1);
    EXPECT_EQ(stepLabel(), "5");
    EXPECT_FALSE(s->judgeFinish());
    s->goals().movesLeft = 0;
    s->goals().score = 1500;
    EXPECT_TRUE(s->judgeFinish());
    EXPECT_EQ(usageEvents("game_finish_score_5").size(), 2u);
    EXPECT_EQ(s->getLevelState()->addStepCount, 1);
}

// The banner sits in the overlay layer and has to be gone before the dialog opens; the checks are
// at 0.1 s and 3.7 s.
TEST_F(MovesScoreTest, LossOnAnEarlyLevelShowsTheBannerThenTheFailDialog) {
    GameScene* s = open(3);
    ASSERT_NE(s, nullptr);
    s->goals().movesLeft = 0;
    ASSERT_TRUE(s->judgeFinish());
    wait(0.1);
    EXPECT_EQ(overlayCount(), 1u) << "the fail banner comes at once";
    EXPECT_TRUE(s->openedDialogs.empty());
    wait(3.6);
    EXPECT_EQ(overlayCount(), 0u) << "the banner leaves before the dialog";
    EXPECT_EQ(dialogNames(), std::vector<std::string>{play::kFailDialog});
    // The last report is the one to check: it names the mission "level3", whereas the verdict on
    // level 5 above reports "mission5".
    EXPECT_EQ(gameCalls("GAMission::onFailed").back(), json::array({"level3", "fail"}));
}

TEST_F(MovesScoreTest, GivingUpAtTheContinueOfferFailsWithoutASecondReport) {
    GameScene* s = open(6);
    ASSERT_NE(s, nullptr);
    s->goals().movesLeft = 0;
    ASSERT_TRUE(s->judgeFinish());
    // Taken after the verdict, so the loss events are already included and only later lines count
    // as new.
    size_t lines = analyticsLog().size();
    int coins = data::GameData::getInstance()->getCoinsCount();
    // Called with no wait after the verdict; the dialog list must still show the offer first and
    // the fail dialog second.
    s->showFinishBar(false);
    wait(4.0);
    EXPECT_EQ(dialogNames(), (std::vector<std::string>{play::kContinueDialog, play::kFailDialog}));
    // Only the fail dialog's mission report; the profile is untouched.
    EXPECT_EQ(analyticsLog().size(), lines + 1);
    EXPECT_EQ(data::GameData::getInstance()->getCoinsCount(), coins);
    EXPECT_EQ(data::GameData::getInstance()->getLevelMaxScore(6), 0);
}

// The level won equals the profile's highest level, which is the condition for the returned life
// and the unlock.
TEST_F(MovesScoreTest, WinningTheNewestLevelReturnsTheLifeAndUnlocksTheNext) {
    data::GameData* profile = data::GameData::getInstance();
    profile->setMaxLevel(2);
    GameScene* s = open(2);
    ASSERT_NE(s, nullptr);
    // Below the limit of five, so that the returned life can be seen.
    profile->setLifeCount(4);  // taken by the first swap
    s->goals().movesLeft = 0;
    // Level 2 has an ice goal, so the score alone would not win it.
    s->goals().iceLeft = 0;
    s->goals().score = 2500;
    ASSERT_TRUE(s->judgeFinish());
    EXPECT_EQ(profile->getLifeCount(), 5);
    EXPECT_EQ(profile->getMaxLevel(), 3);
    EXPECT_EQ(profile->getLevelMaxScore(2), 2500);
    EXPECT_EQ(gameCalls("GAAccount::setAccount"),
              std::vector<json>{json::array({services::analytics::GAService::getDeviceId()})});
    // Receives the newly unlocked level 3, not the level 2 just won.
    EXPECT_EQ(gameCalls("GAAccount::setLevel"), std::vector<json>{json::array({3})});
}

TEST_F(MovesScoreTest, WinningAnOlderLevelGivesNoLifeAndUnlocksNothing) {
    data::GameData* profile = data::GameData::getInstance();
    profile->setMaxLevel(7);
    GameScene* s = open(2);
    ASSERT_NE(s, nullptr);
    // Leaves room below five, so a life given by mistake would show as 4.
    profile->setLifeCount(3);
    s->goals().movesLeft = 0;
    s->goals().iceLeft = 0;
    s->goals().score = 2500;
    ASSERT_TRUE(s->judgeFinish());
    EXPECT_EQ(profile->getLifeCount(), 3);
    EXPECT_EQ(profile->getMaxLevel(), 7);
    EXPECT_TRUE(gameCalls("GAAccount::setLevel").empty());
}

// Tells "not written" from "written with the same value" by a leading zero: "01500" reads as 1500,
// but storing 1500 again would leave "1500". An equal score must therefore not be written either.
TEST_F(MovesScoreTest, BestScoreIsReplacedOnlyWhenBeaten) {
    engine::SettingsStore& store = engine::SettingsStore::getInstance();
    struct Case {
        int stored, score;
        const char* after;  // what the store holds: a rewrite would store the plain number
    } cases[] = {{1500, 1500, "01500"}, {1500, 1400, "01500"}, {1500, 2600, "2600"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        GameScene* s = open(1);
        ASSERT_NE(s, nullptr);
        store.setStringForKey("score1",
                              "0" + std::to_string(c.stored));  // reads as the same number
        ASSERT_EQ(data::GameData::getInstance()->getLevelMaxScore(1), c.stored);
        s->goals().movesLeft = 0;
        s->goals().score = c.score;
        ASSERT_TRUE(s->judgeFinish());
        EXPECT_EQ(store.getStringForKey("score1"), c.after);
    }
}

// At 1000 pieces removed, six colours pay most, 4 coins, and fewer or more colours pay less. Even
// 30 pieces still pay one coin.
TEST_F(MovesScoreTest, CoinsForAWinFollowColoursAndPiecesRemoved) {
    struct Case {
        int colours, removed, coins;
    } cases[] = {{6, 250, 2},  {6, 30, 1},   {5, 1000, 3}, {6, 1000, 4},
                 {7, 1000, 3}, {4, 1000, 2}, {3, 1000, 1}};
    // All cases share this scene, so the loop has to undo what the previous win left behind.
    GameScene* s = open(1);
    ASSERT_NE(s, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colours << " colours, " << c.removed << " removed");
        s->openedDialogs.clear();
        s->colorCount = c.colours;
        s->removedCount = c.removed;
        // Without this reset judgeFinish would repeat the earlier verdict and pay nothing.
        s->finishJudged = s->isFinish = false;
        s->goals().movesLeft = 0;
        // The lowest winning score, the same in every case, so only colours and pieces can change
        // the payout.
        s->goals().score = s->levelItem->onestar;
        int before = data::GameData::getInstance()->getCoinsCount();
        // The coins are stored with the win; the dialog after the banner shows them.
        ASSERT_TRUE(s->judgeFinish());
        EXPECT_EQ(data::GameData::getInstance()->getCoinsCount(), before + c.coins);
        // Opens the dialog directly instead of waiting for the banner. The balance must not move
        // again: a two-coin win stays at two.
        s->stageWin();
        EXPECT_EQ(data::GameData::getInstance()->getCoinsCount(), before + c.coins);
        ASSERT_EQ(s->openedDialogs.size(), 1u);
        EXPECT_EQ(s->openedDialogs[0].value, c.coins);
        EXPECT_EQ(gameCalls("GAVirtualCurrency::onReward").back(),
                  json::array({c.coins, "过关奖励"}));
    }
    std::vector<json> missions = gameCalls("GAMission::onCompleted");
    ASSERT_GE(missions.size(), 2u);
    EXPECT_EQ(missions[0], json::array({"level1"}));
    EXPECT_EQ(missions[1], json::array({"mission1"}));
}

// Starts at 7: two moves reach 5 and bring the warning, a third leaves 4, five more make 9 and the
// last leaves 8. Added moves do not lower the used count, which ends at 4.
TEST_F(MovesScoreTest, CountedMovesLowerTheLabelAndWarnOnceAtFiveLeft) {
    GameScene* s = open(1);
    ASSERT_NE(s, nullptr);
    s->goals().movesLeft = 7;
    s->removeStep();
    EXPECT_EQ(warningCount(), 0u);
    s->removeStep();
    EXPECT_EQ(stepLabel(), "5");
    EXPECT_EQ(warningCount(), 1u);
    s->removeStep();
    s->addStep(5);
    s->removeStep();
    EXPECT_EQ(warningCount(), 1u) << "the warning stays and is not added again";
    EXPECT_EQ(s->usedStepCount, 4);
    EXPECT_EQ(stepLabel(), "8");

    // With no moves left, removeStep must neither go below zero nor count a move.
    s->goals().movesLeft = 0;
    s->removeStep();
    EXPECT_EQ(s->goals().movesLeft, 0);
    EXPECT_EQ(s->usedStepCount, 4) << "no move is counted when none is left";
}

// On a timed level removeStep leaves both move counters alone and only checks the seconds: 11
// gives no warning, 10 gives one, and a second call adds no other.
TEST_F(MovesScoreTest, TimedLevelsCountNoMovesAndWarnAtTenSeconds) {
    GameScene* s = open(4);
    ASSERT_NE(s, nullptr);
    int moves = s->goals().movesLeft;
    s->goals().secondsLeft = 11;
    s->removeStep();
    EXPECT_EQ(warningCount(), 0u);
    s->goals().secondsLeft = 10;
    s->removeStep();
    s->removeStep();
    EXPECT_EQ(warningCount(), 1u);
    EXPECT_EQ(s->goals().movesLeft, moves);
    EXPECT_EQ(s->usedStepCount, 0);
}

// The bar is full at 3300, which is 110% of the 3000 for three stars: 1650 gives 50%, 3300 gives
// 100%, and 8300 stays capped at 100%.
TEST_F(MovesScoreTest, ScoreFillsTheBarToTenPercentAboveThreeStars) {
    GameScene* s = open(1);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->progressBar);
    struct Case {
        int add;
        float percent;
    } cases[] = {{1650, 50.0f}, {1650, 100.0f}, {5000, 100.0f}};
    for (const Case& c : cases) {
        s->addScore(c.add);
        EXPECT_FLOAT_EQ(s->progressBar->getPercentage(), c.percent) << s->goals().score;
    }
    EXPECT_EQ(s->lbScore->getString(), "8300");
}

TEST_F(MovesScoreTest, TimedClockCountsDownInMinutesAndSeconds) {
    GameScene* s = open(8);
    ASSERT_NE(s, nullptr);
    s->goals().secondsLeft = 62;
    startClock();
    // Half a second past a tick keeps each check clear of the moment the label changes: 62 has
    // become 61, shown as 01:01.
    wait(1.5);  // between two ticks
    EXPECT_EQ(stepLabel(), "01:01");
    wait(1.0);
    EXPECT_EQ(stepLabel(), "01:00");
    wait(1.0);
    EXPECT_EQ(stepLabel(), "00:59");
    EXPECT_FALSE(s->finishJudged);
}

TEST_F(MovesScoreTest, TimedLevelIsJudgedOnceWhenTheClockStopsOnAStillBoard) {
    GameScene* s = open(8);
    ASSERT_NE(s, nullptr);
    s->goals().score = 1200;
    s->goals().secondsLeft = 2;
    startClock();
    // Just past the second tick, which takes the clock from 2 to 0.
    wait(2.05);
    EXPECT_EQ(stepLabel(), "00:00");
    EXPECT_EQ(s->goals().secondsLeft, 0);
    EXPECT_TRUE(s->finishJudged) << "judged without any move since the last settle";
    // The clock removes itself; left running, it could go on counting and judging.
    EXPECT_FALSE(s->isScheduled(GameScene::kClockKey));
    wait(5.0);
    EXPECT_EQ(stepLabel(), "00:00");
    EXPECT_EQ(usageEvents("game_finish_score_8").size(), 1u);
    EXPECT_EQ(dialogNames(), std::vector<std::string>{play::kWinDialog});
}

TEST_F(MovesScoreTest, TimedLevelRunningOutDuringAMoveWaitsForTheBoardToStandStill) {
    GameScene* s = open(8);
    ASSERT_NE(s, nullptr);
    s->goals().secondsLeft = 1;
    startClock();
    s->poping = true;  // a swap going back, say: no settle follows it
    // The tick at one second ends the time and blocks input, but the moving board holds back the
    // verdict.
    wait(1.5);
    EXPECT_TRUE(s->isFinish) << "input stops with the clock";
    EXPECT_FALSE(s->finishJudged);
    s->goals().secondsLeft = 5;  // a +5-seconds piece of that move: too late, the clock has stopped
    s->poping = false;
    wait(0.1);
    EXPECT_TRUE(s->finishJudged);
    // The late five seconds are dropped; kept, they would leave time on a level already judged.
    EXPECT_EQ(s->goals().secondsLeft, 0);
    EXPECT_EQ(usageEvents("game_finish_score_8").size(), 1u);
    wait(0.5);
    EXPECT_EQ(dialogNames(), std::vector<std::string>{play::kContinueDialog});
}

TEST_F(MovesScoreTest, ContinueInATimedLevelAddsTenSecondsAndRestartsTheClock) {
    GameScene* s = open(8);
    ASSERT_NE(s, nullptr);
    s->goals().secondsLeft = 1;
    startClock();
    wait(1.05);
    ASSERT_TRUE(s->finishJudged);
    int moves = s->goals().movesLeft;
    // The argument is a number of moves; a timed level turns the call into ten seconds and leaves
    // its moves unchanged.
    s->addStep(5);
    EXPECT_EQ(s->goals().secondsLeft, 10);
    EXPECT_EQ(s->goals().movesLeft, moves);
    EXPECT_FALSE(s->isFinish);
    // startClock is not called again, so the ticks from here on come from a clock that addStep
    // started.
    wait(1.5);
    EXPECT_EQ(stepLabel(), "00:09");
    // Together 10.5 s since the continue, past the tenth tick, so the level is judged a second
    // time.
    wait(9.0);
    EXPECT_TRUE(s->finishJudged);
    EXPECT_EQ(usageEvents("game_finish_score_8").size(), 2u);
}

TEST_F(MovesScoreTest, LevelStateSnapshotsTheLevelInProgress) {
    GameScene* s = open(9);
    ASSERT_NE(s, nullptr);
    board::LevelState* first = s->getLevelState();
    first->targetLeft[3] = 77;  // beyond the level's three targets: kept
    s->goals().score = 1234;
    s->goals().iceTotal = 6;
    s->goals().iceLeft = 2;
    s->goals().fruitTotal[0] = 3;
    s->goals().fruitLeft[0] = 1;
    s->goals().targetLeft[0] = 4;
    s->goals().targetLeft[2] = -1;
    s->removedCount = 321;
    board::LevelState* st = s->getLevelState();
    // The same object is refreshed on every call, so a pointer kept from earlier sees the new
    // values.
    EXPECT_EQ(st, first);
    EXPECT_EQ(st->score, 1234);
    EXPECT_EQ(st->targetScore, 1000);
    // Stored as cleared, not as left: 6 in total minus 2 left gives 4. Fruit works the same way, 3
    // minus 1 giving 2.
    EXPECT_EQ(st->jellyCleared, 4);
    EXPECT_EQ(st->jellyTotal, 6);
    EXPECT_EQ(st->fruitDone[0], 2);
    EXPECT_EQ(st->fruitTotal[0], 3);
    EXPECT_EQ(st->levelType, 5);
    EXPECT_EQ(st->removedCount, 321);
    EXPECT_EQ(st->level, 9);
    EXPECT_EQ(st->targetCount, 3);
    EXPECT_EQ(st->targetLeft[0], 4);
    // Targets are copied as they are; a negative value for an exceeded target is not raised to
    // zero.
    EXPECT_EQ(st->targetLeft[2], -1);
    EXPECT_EQ(st->targetLeft[3], 77);
    EXPECT_EQ(st->targetCode[1], 2);
}

}  // namespace
