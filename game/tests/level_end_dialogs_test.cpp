// The dialogs that close a level, on the real level scene with the screens installed: the win
// dialog's stars, next and replay, the share reward; the fail dialog; the continue dialog's
// purchase and its progress panels.
#include <gtest/gtest.h>

#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/director.h"
#include "play_fixture.h"
#include "screens/game_back_layer.h"
#include "screens/game_fail_layer.h"
#include "screens/game_win_layer.h"
#include "screens/level_layer.h"
#include "screens/pending_dialogs.h"
#include "screens/screen_flow.h"
#include "screens/screen_stack.h"
#include "services/share_callback.h"

namespace {

using engine::RefPtr;
using screens::GameBackLayer;
using screens::GameFailLayer;
using screens::GameWinLayer;

// Each test opens a real level scene, then either plays it to its end or puts a dialog straight
// onto it. Buttons are tapped by tag through the driver, and the outcome is read from the stored
// profile, the scene's goals, the dialog's own fields or the scene waiting to replace the running
// one. The profile is set after the level is opened and before the dialog is made, because the
// dialogs take their numbers from it. The screen flow is installed around each test, on top of the
// play fixture.
class LevelEndDialogsTest : public playtest::PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        screens::installScreenFlow();
        // The no-coins test compares the whole request list with a single name, so requests from
        // an earlier test must not linger.
        screens::clearPendingDialogRequests();
        profile = data::GameData::getInstance();
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp, so the screen flow goes while the play fixture
        // still stands.
        screens::uninstallScreenFlow();
        PlayTest::TearDown();
    }

    // Adds a dialog to the level scene as the scene's seam does and lets it enter.
    // Kept by the caller: a dialog that closes is gone from the scene but not from the test.
    template <class D>
    RefPtr<D> show(RefPtr<D> dialog, int z = 200) {
        // An ASSERT macro returns void and can't be used in a function with a result. The failure
        // is recorded here, an empty pointer goes back, and callers assert on it before using the
        // dialog.
        EXPECT_TRUE(dialog);
        if (!dialog) return {};
        scene->addChild(dialog, z);
        driver->step();
        return dialog;
    }

    // Finds the first button with the tag and taps the middle of it, converted from the button's
    // own space to the world's. A tag that no button carries fails the test, so a mistyped tag
    // can't pass for a button that does nothing.
    void press(ui::DialogLayer* dialog, int tag) {
        for (auto& b : dialog->getButtons())
            if (b->getTag() == tag) {
                engine::Size s = b->getContentSize();
                driver->tap(b->convertToWorldSpace({s.width / 2, s.height / 2}));
                // Leaves the loop at once, since the tap may have closed the dialog whose buttons
                // are being walked.
                return;
            }
        ADD_FAILURE() << "no button with tag " << tag;
    }

    // What the running scene is replaced by after a button: "map", "level" or "".
    std::string nextScreen() const {
        // No waiting scene gives "", meaning that the button led nowhere. Otherwise the kind is
        // told from the scene's children, and a scene with neither a map nor a level among them
        // gives "other", which matches none of the expected values.
        engine::Scene* next = engine::Director::getInstance().getNextScene();
        if (!next) return "";
        for (auto& c : next->getChildren()) {
            if (dynamic_cast<screens::LevelLayer*>(c.get())) return "map";
            if (dynamic_cast<play::GameScene*>(c.get())) return "level";
        }
        return "other";
    }

    // A star counts as lit when its sprite holds the very frame object the cache returns for the
    // lit picture. A missing child or one that isn't a sprite casts to null and adds nothing.
    int litStars(GameWinLayer* win) const {
        auto lit = engine::SpriteFrameCache::getInstance().getSpriteFrameByName("images/dxx2.png");
        int n = 0;
        for (int i = 0; i < 3; ++i)
            if (auto* s = dynamic_cast<engine::Sprite*>(win->starLayer->getChildByTag(i)))
                n += s->getSpriteFrame() == lit.get();
        return n;
    }

    data::GameData* profile = nullptr;
};

TEST_F(LevelEndDialogsTest, AWonLevelEndsInTheWinDialog) {
    ASSERT_TRUE(open(1));
    scene->goals().score = 2500;
    // With no moves left and 2500 points, level 1 is judged finished, and as a win.
    scene->goals().movesLeft = 0;
    ASSERT_TRUE(scene->judgeFinish());
    driver->advance(4.0);  // the result banner
    std::vector<ui::DialogLayer*> open = screens::openDialogs();
    ASSERT_EQ(open.size(), 1u);
    auto* win = dynamic_cast<GameWinLayer*>(open[0]);
    ASSERT_TRUE(win);
    EXPECT_EQ(win->getLocalZOrder(), 200);
    EXPECT_EQ(win->lbTitle->getString(), "Level 1 cleared!");
    EXPECT_EQ(win->lbScore->getString(), "Score: 2500");
    EXPECT_EQ(win->lbCoins->getString(), "Coins earned: 0") << "counted up after the stars";
    EXPECT_TRUE(scene->openedDialogs.empty());
    driver->advance(2.0);
    // The label starts at 0 and must have reached the dialog's own coin total six seconds after
    // the judgement.
    EXPECT_EQ(win->lbCoins->getString(), "Coins earned: " + std::to_string(win->coins));
}

TEST_F(LevelEndDialogsTest, TheNewBestLineShowsOnlyWhenAStoredBestIsBeaten) {
    struct Case {
        int storedBest;
        bool shown;
    };
    // The win scores 2500: a first win has no best to beat, an equal score beats nothing.
    const Case cases[] = {{0, false}, {2000, true}, {2500, false}, {3000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored best " << c.storedBest);
        // Opened afresh for each case, so the score, the moves and the dialog of the case before
        // don't carry over.
        ASSERT_TRUE(open(1));
        // Stored before the level is judged, so that the win is measured against it: 2500 beats
        // 2000, while 0 stands for no earlier win.
        profile->setLevelMaxScore(1, c.storedBest);
        scene->goals().score = 2500;
        scene->goals().movesLeft = 0;
        ASSERT_TRUE(scene->judgeFinish());
        driver->advance(4.0);
        std::vector<ui::DialogLayer*> open = screens::openDialogs();
        ASSERT_EQ(open.size(), 1u);
        auto* win = dynamic_cast<GameWinLayer*>(open[0]);
        ASSERT_TRUE(win && win->lbNewBest);
        EXPECT_EQ(win->lbNewBest->isVisible(), c.shown);
    }
}

TEST_F(LevelEndDialogsTest, StarsLightOneAfterAnother) {
    ASSERT_TRUE(open(1));
    profile->setLevelMaxScore(1, 2000);  // exactly two stars
    // The scene's score is left alone, so the two stars come from the stored best of 2000.
    RefPtr<GameWinLayer> win = show(GameWinLayer::getLayer(3));
    ASSERT_TRUE(win && win->starLayer);
    EXPECT_EQ(win->stars, 2);
    // The checks straddle the moments of lighting: none after 0.25 s, one by 0.35 s, two by 0.65
    // s. The further second shows that the third star stays dark.
    driver->advance(0.25);
    EXPECT_EQ(litStars(win.get()), 0);
    driver->advance(0.1);
    EXPECT_EQ(litStars(win.get()), 1);
    driver->advance(0.3);
    EXPECT_EQ(litStars(win.get()), 2);
    driver->advance(1.0);
    EXPECT_EQ(litStars(win.get()), 2);
}

TEST_F(LevelEndDialogsTest, NextAndReplay) {
    struct Case {
        int current, max, lives;
        int button;
        const char* screen;
        int levelAfter;
    };
    // Button 1 is next, 2 is replay and 0 leads to the map. From level 3 with 4 as the newest and
    // no life, next stays at 3 and shows the map; with 10 as the newest it opens 4 without a life.
    // From 270 the current level still moves to 271, but the map is shown. Replay opens level 3
    // even with no life.
    const Case cases[] = {
        {3, 4, 0, 1, "map", 3},  // the next level is the newest and no life is left
        {3, 4, 1, 1, "level", 4},     {3, 10, 0, 1, "level", 4},  // an older level needs no life
        {270, 271, 5, 1, "map", 271}, {3, 4, 0, 2, "level", 3},   // replay
        {3, 4, 5, 0, "map", 3},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(open(1));
        profile->setCurrentLevel(c.current);
        profile->setMaxLevel(c.max);
        profile->setLifeCount(c.lives);
        RefPtr<GameWinLayer> win = show(GameWinLayer::getLayer(1));
        ASSERT_TRUE(win);
        press(win.get(), c.button);
        EXPECT_EQ(nextScreen(), c.screen) << c.current << " " << c.button;
        EXPECT_EQ(profile->getCurrentLevel(), c.levelAfter) << c.current << " " << c.button;
        // Gives the waiting scene change a frame before the next case opens its level. The checks
        // come first because they read the scene that is still waiting.
        driver->step();
    }
}

TEST_F(LevelEndDialogsTest, ASharedLevelIsRewardedOnce) {
    ASSERT_TRUE(open(1));
    int coins = profile->getCoinsCount();
    {
        RefPtr<GameWinLayer> win = GameWinLayer::getLayer(1);
        ASSERT_TRUE(win);
        scene->addChild(win, 200);
        // A status of 500 pays nothing, the first 200 pays 3 coins and marks the level as shared,
        // and the second 200 finds it marked. The total is therefore coins + 3, not coins + 6.
        services::notifyShareCallbacks(500, "cancelled");
        EXPECT_EQ(profile->getCoinsCount(), coins);
        services::notifyShareCallbacks(200, "ok");
        services::notifyShareCallbacks(200, "ok");
        EXPECT_EQ(profile->getCoinsCount(), coins + 3);
        EXPECT_TRUE(profile->isLevelShared(1));
        EXPECT_EQ(scene->lbCoins->getString(), std::to_string(coins + 3));
        // The scene lets go of the dialog here and the test's own reference ends with the block,
        // so this dialog is out of the way before the next one is made.
        win->removeFromParent();
    }
    // A later win dialog of the same level gives nothing more; once it is gone nobody listens.
    RefPtr<GameWinLayer> again = GameWinLayer::getLayer(1);
    services::notifyShareCallbacks(200, "ok");
    EXPECT_EQ(profile->getCoinsCount(), coins + 3);
    // This dialog was never added to the scene, so the test's reference is what keeps it. Dropping
    // it must take its callback off the list, or a later share would call into a destroyed dialog.
    again = nullptr;
    EXPECT_TRUE(services::g_ShareCallbacks.empty());
}

TEST_F(LevelEndDialogsTest, FailDialogButtons) {
    struct Case {
        int current, maxLevel, lives, button;
        const char* screen;  // "" when the button is not there to press
        int levelAfter;
    };
    // Retry, button 1, needs a life, while next, button 2, opens level 4 without one when 5 is
    // already unlocked. From 269 with 270 as the newest, next sets the level to 270 but shows the
    // map, even with 5 lives.
    const Case cases[] = {
        {3, 5, 0, 1, "map", 3},                                  // retry without lives
        {3, 5, 2, 1, "level", 3},     {3, 5, 0, 2, "level", 4},  // next level, unlocked before
        {3, 3, 5, 2, "", 3},                                     // no "Next" to a locked level
        {269, 270, 5, 2, "map", 270}, {3, 5, 5, 0, "map", 3},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(open(1));
        profile->setCurrentLevel(c.current);
        profile->setMaxLevel(c.maxLevel);
        profile->setLifeCount(c.lives);
        RefPtr<GameFailLayer> fail = show(GameFailLayer::getLayer());
        ASSERT_TRUE(fail);
        EXPECT_EQ(fail->lbTitle->getString(), "Level " + std::to_string(c.current) + " failed");
        // Next is hidden rather than removed at the newest level. The case with 3 and 3 still
        // finds the button and taps where it would be, and nothing may happen.
        EXPECT_EQ(fail->layerButtons->getChildByTag(2)->isVisible(), c.current < c.maxLevel);
        press(fail.get(), c.button);
        EXPECT_EQ(nextScreen(), c.screen) << c.current << " " << c.button;
        EXPECT_EQ(profile->getCurrentLevel(), c.levelAfter);
        driver->step();
    }
}

TEST_F(LevelEndDialogsTest, ContinueCostsFifteenCoins) {
    ASSERT_TRUE(open(1));
    // Exactly the price, the lowest balance that can pay: 15 - 15 leaves 0, and the moves go from
    // 0 to 5.
    profile->setCoinsCount(15);
    scene->goals().movesLeft = 0;
    RefPtr<GameBackLayer> back = show(GameBackLayer::getLayer(2, scene->getLevelState()), 0);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getButtons()[0]->getTitleForState(engine::ControlState::Normal),
              "+5 moves (15 coins)");
    press(back.get(), 1);
    EXPECT_EQ(profile->getCoinsCount(), 0);
    EXPECT_EQ(scene->goals().movesLeft, 5);
    EXPECT_EQ(back->getParent(), nullptr);
    EXPECT_EQ(usageEvents("add_five_step").back()["type"], "confirm_yes");
}

// One coin short of the price. Coins and moves stay as they were, the continue dialog stays on the
// scene, and the no-coins dialog opens above it, so the player can still choose.
TEST_F(LevelEndDialogsTest, FourteenCoinsOpenTheNoCoinsDialog) {
    ASSERT_TRUE(open(1));
    profile->setCoinsCount(14);
    scene->goals().movesLeft = 0;
    RefPtr<GameBackLayer> back = show(GameBackLayer::getLayer(2, scene->getLevelState()), 0);
    ASSERT_TRUE(back);
    press(back.get(), 1);
    EXPECT_EQ(profile->getCoinsCount(), 14);
    EXPECT_EQ(scene->goals().movesLeft, 0);
    EXPECT_EQ(back->getParent(), scene);
    EXPECT_EQ(screens::pendingDialogRequests(), std::vector<std::string>{"NoCoinsLayout"});
    EXPECT_EQ(usageEvents("add_five_step").back()["type"], "confirm_no");
    std::vector<ui::DialogLayer*> above = screens::openDialogs();
    ASSERT_EQ(above.size(), 2u);
    EXPECT_STREQ(above.back()->registeredName(), "NoCoinsLayout");
    // Taps are sent to screen positions, so the upper dialog is closed first to leave the lower
    // one's button free.
    above.back()->close();
    // Giving up leads to the fail banner and then the fail dialog.
    press(back.get(), 2);
    EXPECT_EQ(back->getParent(), nullptr);
    driver->advance(4.0);
    std::vector<ui::DialogLayer*> open = screens::openDialogs();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_STREQ(open[0]->registeredName(), "GameFailLayer");
}

TEST_F(LevelEndDialogsTest, ContinueInATimedLevelGivesTenSeconds) {
    ASSERT_TRUE(open(4));
    profile->setCoinsCount(20);
    // Compared with the value read here, so the test doesn't depend on the level's time limit. The
    // coins go from 20 to 5, the same price as for moves.
    int before = scene->goals().secondsLeft;
    RefPtr<GameBackLayer> back = show(GameBackLayer::getLayer(2, scene->getLevelState()), 0);
    ASSERT_TRUE(back);
    press(back.get(), 1);
    EXPECT_EQ(scene->goals().secondsLeft, before + 10);
    EXPECT_EQ(profile->getCoinsCount(), 5);
}

TEST_F(LevelEndDialogsTest, LeavingOffersResumeAndGiveUp) {
    ASSERT_TRUE(open(1));
    // The first argument picks the form of the dialog: 1 asks about leaving, and 2, used by the
    // tests above, offers to go on for coins. In form 1, button 1 closes the dialog without ending
    // the level.
    RefPtr<GameBackLayer> back = show(GameBackLayer::getLayer(1, scene->getLevelState()), 0);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->lbTitle->getString(), "Leave this level?");
    EXPECT_FALSE(back->iconAddFive->isVisible());
    press(back.get(), 1);  // resume
    EXPECT_EQ(back->getParent(), nullptr);
    EXPECT_FALSE(scene->isFinish);
}

TEST_F(LevelEndDialogsTest, ProgressPanels) {
    ASSERT_TRUE(open(1));
    auto check =
        engine::SpriteFrameCache::getInstance().getSpriteFrameByName("images/icon_check_on.png");
    // The cast is unchecked, so this may be given only a child that exists and is a sprite.
    auto isOn = [&](engine::Node* n) {
        return static_cast<engine::Sprite*>(n)->getSpriteFrame() == check.get();
    };

    board::LevelState ice;
    ice.levelType = 2;
    ice.score = 900;
    ice.targetScore = 1000;
    ice.jellyCleared = 5;
    ice.jellyTotal = 12;
    RefPtr<GameBackLayer> a = show(GameBackLayer::getLayer(2, &ice), 0);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->layerTargetIce->isVisible());
    EXPECT_FALSE(a->layerTargetFruit->isVisible());
    EXPECT_EQ(static_cast<engine::LabelBMFont*>(a->layerTargetIce->getChildByTag(0))->getString(),
              "5/12");
    EXPECT_FALSE(isOn(a->layerTargetIce->getChildByTag(10)));
    EXPECT_EQ(a->lbTargetScore->getString(), "900/1000");
    EXPECT_FALSE(isOn(a->lbTargetScoreChecked.get()));
    a->close();

    // Slot i of the panel uses tag 2i for its picture, 2i + 1 for its count and 10 + i for its
    // tick. With two targets, slot 2 is unused, so tags 4, 5 and 12 must be hidden.
    board::LevelState two;
    two.levelType = 5;
    two.targetCount = 2;
    two.targetCode[0] = 1;
    two.targetCode[1] = 7;
    // Two more than asked were collected. The panel shows 0 rather than -2 and ticks the slot,
    // while the 4 left in the next slot keeps that one unticked.
    two.targetLeft[0] = -2;
    two.targetLeft[1] = 4;
    RefPtr<GameBackLayer> b = show(GameBackLayer::getLayer(2, &two), 0);
    ASSERT_TRUE(b);
    engine::Node* slots = b->layerTargetRation.get();
    EXPECT_TRUE(slots->isVisible());
    EXPECT_EQ(static_cast<engine::LabelBMFont*>(slots->getChildByTag(1))->getString(), "0");
    EXPECT_TRUE(isOn(slots->getChildByTag(10)));
    EXPECT_EQ(static_cast<engine::LabelBMFont*>(slots->getChildByTag(3))->getString(), "4");
    EXPECT_FALSE(isOn(slots->getChildByTag(11)));
    for (int tag : {4, 5, 12}) EXPECT_FALSE(slots->getChildByTag(tag)->isVisible()) << tag;
    EXPECT_FLOAT_EQ(slots->getChildByTag(0)->getScale(), 0.5f);
}

}  // namespace
