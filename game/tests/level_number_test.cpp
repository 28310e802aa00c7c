// The number that names a level is its record's stageid, even where it differs from the record's
// position in the catalogue: lives, unlocking, the best score, analytics and the continue offer
// all name the same level. Fixture level 16 is a one-move score level whose record says 40.
#include "play/game_scene.h"
#include "play_fixture.h"

namespace {

using play::GameScene;
using playtest::json;

constexpr int kPosition = 16, kNumber = 40;

class LevelNumberTest : public playtest::PlayTest {
protected:
    // A line of colour 1 on row 0 made by dragging (2,1) down; the level's one move.
    void playTheMove() {
        put(0, 0, 1);
        put(1, 0, 1);
        put(2, 0, 2);
        put(2, 1, 1);
        swap(2, 1, 'd');
    }
};

struct LifeCase {
    const char* what;
    int maxLevel;
    int livesAfterSwap;
    int maxLevelAfter;
};

const LifeCase kLifeCases[] = {
    {"the newest level: a life taken, then given back", kNumber, 4, kNumber + 1},
    {"an older level: no life taken, none given back", kNumber + 5, 5, kNumber + 5},
    {"the position is not the level: nothing taken or given", kPosition, 5, kNumber + 1},
};

TEST_F(LevelNumberTest, AWonLevelIsNamedByItsRecordThroughout) {
    for (const LifeCase& c : kLifeCases) {
        SCOPED_TRACE(c.what);
        data::GameData* profile = data::GameData::getInstance();
        profile->setMaxLevel(c.maxLevel);
        profile->setLifeCount(5);
        GameScene* s = open(kPosition);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->levelItem->stageid, kNumber);

        playTheMove();
        wait(0.1);
        EXPECT_EQ(profile->getLifeCount(), c.livesAfterSwap);
        ASSERT_TRUE(settle());
        ASSERT_TRUE(s->finishJudged);
        wait(4.0);  // the banner, then the win dialog

        EXPECT_EQ(profile->getLifeCount(), 5) << "no life lost, none made";
        EXPECT_EQ(profile->getMaxLevel(), c.maxLevelAfter);
        EXPECT_EQ(profile->getLevelMaxScore(kNumber), s->goals().score);
        EXPECT_EQ(profile->getLevelMaxScore(kPosition), 0);
        EXPECT_EQ(usageEvents("game_finish_score_40").size(), 1u);
        EXPECT_TRUE(usageEvents("game_finish_score_16").empty());
        EXPECT_EQ(gameCalls("GAMission::onBegin"),
                  (std::vector<json>{json::array({"level40"}), json::array({"mission40"})}));
        EXPECT_EQ(gameCalls("GAMission::onCompleted"),
                  (std::vector<json>{json::array({"level40"}), json::array({"mission40"})}));
        EXPECT_EQ(dialogNames(), std::vector<std::string>{play::kWinDialog});
        TearDown();
        SetUp();
    }
}

TEST_F(LevelNumberTest, ALostLevelIsReportedAndOfferedByItsRecordsNumber) {
    GameScene* s = open(kPosition);
    ASSERT_NE(s, nullptr);
    s->goals().movesLeft = 0;  // no point scored: short of the one star
    ASSERT_TRUE(s->judgeFinish());
    // Above level 4 a loss offers more moves first, with the snapshot of this level.
    ASSERT_EQ(dialogNames(), std::vector<std::string>{play::kContinueDialog});
    EXPECT_EQ(s->getLevelState()->level, kNumber);
    EXPECT_EQ(usageEvents("game_finish_fail"), std::vector<json>{json({{"level", "40"}})});
    EXPECT_EQ(gameCalls("GAMission::onFailed"),
              std::vector<json>{json::array({"mission40", "fail"})});
    s->showFinishBar(false);
    wait(4.0);
    EXPECT_EQ(gameCalls("GAMission::onFailed").back(), json::array({"level40", "fail"}));
}

}  // namespace
