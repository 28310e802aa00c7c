// The title screen and the level map played through touches on the virtual clock: which page
// shows, when a swipe turns it, what a tap on a level does, the lives countdown and the stars.
#include <gtest/gtest.h>

#include <cmath>

#include "base/clock.h"
#include "board/level_judgement.h"
#include "data/candy_game_data.h"
#include "data/game_data.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/director.h"
#include "scene_harness.h"
#include "screens/level_detail_layer.h"
#include "screens/level_layer.h"
#include "screens/main_scene.h"
#include "screens/pending_dialogs.h"
#include "screens/screen_stack.h"
#include "screens/stars.h"
#include "ui/dialog_layer.h"
#include "ui/toast.h"

namespace {

using engine::RefPtr;
using engine::Vec2;
using screens::LevelLayer;

class LevelMapTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        frameSize = {640, 960};  // 320 x 480 points
        SceneTest::SetUp();
        screens::clearPendingDialogRequests();
        profile = data::CandyGameData::getInstance();
    }

    // Builds the map from its file and runs it; the current level picks the page.
    LevelLayer* openMap(int currentLevel = 1) {
        profile->setCurrentLevel(currentLevel);
        RefPtr<engine::Scene> s = LevelLayer::scene();
        map = nullptr;
        for (auto& c : s->getChildren())
            if (auto* m = dynamic_cast<LevelLayer*>(c.get())) map = RefPtr<LevelLayer>(m);
        engine::Director::getInstance().replaceScene(s);
        driver->step();
        EXPECT_TRUE(map) << "LevelLayer.ui gave no map";
        return map.get();
    }

    float offsetX() const { return map->getScrollView()->getContentOffset().x; }

    // Where level `level` is on the screen now.
    Vec2 screenPosOf(int level) const {
        screens::LsTouch* item = map->getLsTouches()[level - 1].get();
        return item->convertToWorldSpace({});
    }

    // A tap on an open level opens its start popup on the map.
    bool startPopupIsOpen() const {
        for (auto& c : map->getChildren())
            if (dynamic_cast<screens::LevelDetailLayer*>(c.get())) return true;
        return false;
    }

    int toasts() const {
        int n = 0;
        for (auto& c : map->getChildren()) n += c->getName() == ui::kToastName;
        return n;
    }

    data::CandyGameData* profile = nullptr;
    // Held, so a test may look at the map after a tap replaced it.
    RefPtr<LevelLayer> map;
};

TEST_F(LevelMapTest, CurrentLevelPicksThePage) {
    struct Case {
        int level, page;
    };
    for (Case c : {Case{1, 0}, Case{12, 0}, Case{13, 1}, Case{270, 22}}) {
        EXPECT_EQ(LevelLayer::pageOfLevel(c.level), c.page) << c.level;
    }
    ASSERT_TRUE(openMap(13));
    EXPECT_EQ(map->m_nCurPage, 1);
    EXPECT_FLOAT_EQ(offsetX(), -320);
    // The page's dot is the lit one.
    auto* dots = map->getChildByTag(LevelLayer::kPageDotsTag);
    ASSERT_TRUE(dots);
    EXPECT_EQ(dots->getChildrenCount(), 23u);
    auto lit = engine::SpriteFrameCache::getInstance().getSpriteFrameByName("level/ball_sel.png");
    auto* dot1 = dynamic_cast<engine::Sprite*>(dots->getChildByTag(1));
    auto* dot0 = dynamic_cast<engine::Sprite*>(dots->getChildByTag(0));
    ASSERT_TRUE(dot0 && dot1 && lit);
    EXPECT_EQ(dot1->getSpriteFrame(), lit.get());
    EXPECT_NE(dot0->getSpriteFrame(), lit.get());
}

TEST_F(LevelMapTest, ItemsSitInThreeColumnsAndFourRowsPerPage) {
    ASSERT_TRUE(openMap());
    const auto& items = map->getLsTouches();
    ASSERT_EQ(items.size(), 271u);
    const float xs[] = {70, 160, 250}, ys[] = {375, 305, 235, 165};
    for (int i : {0, 1, 2, 3, 11, 12, 270}) {
        Vec2 p = items[i]->getPosition();
        EXPECT_FLOAT_EQ(p.x, 320.0f * (i / 12) + xs[i % 3]) << i;
        EXPECT_FLOAT_EQ(p.y, ys[(i % 12) / 3]) << i;
    }
}

TEST_F(LevelMapTest, SwipesTurnPagesOnlyPastFiftyPoints) {
    ASSERT_TRUE(openMap());
    driver->drag({200, 240}, {150, 240}, 4);  // 50 points: back to the same page
    driver->advance(0.3);
    EXPECT_EQ(map->m_nCurPage, 0);
    EXPECT_FLOAT_EQ(offsetX(), 0);
    driver->drag({200, 240}, {149, 240}, 4);  // 51 points to the left: the next page
    driver->advance(0.3);
    EXPECT_EQ(map->m_nCurPage, 1);
    EXPECT_FLOAT_EQ(offsetX(), -320);
    driver->drag({100, 240}, {151, 240}, 4);  // and back
    driver->advance(0.3);
    EXPECT_EQ(map->m_nCurPage, 0);
}

TEST_F(LevelMapTest, SwipePastTheLastPageSnapsBack) {
    ASSERT_TRUE(openMap(270));
    ASSERT_EQ(map->m_nCurPage, 22);
    driver->touchDown({200, 240});
    driver->step();
    driver->touchMove({149, 240});
    driver->step();
    // The pages follow the finger past the end...
    EXPECT_FLOAT_EQ(offsetX(), -320 * 22 - 51);
    driver->touchUp({149, 240});
    // ...and glide back to the last page.
    driver->advance(0.1);
    EXPECT_GT(offsetX(), -320 * 22 - 51);
    driver->advance(0.2);
    EXPECT_EQ(map->m_nCurPage, 22);
    EXPECT_FLOAT_EQ(offsetX(), -320 * 22);
}

TEST_F(LevelMapTest, AFingerMovingTwelvePointsIsATap) {
    ASSERT_TRUE(openMap());
    Vec2 level1 = screenPosOf(1);
    driver->touchDown(level1);
    driver->step();
    driver->touchMove(level1 + Vec2(12, 12));
    driver->step();
    driver->touchUp(level1 + Vec2(12, 12));
    driver->advance(0.3);
    // Level 1's start popup opens, and the pages stay where the finger left them.
    EXPECT_TRUE(startPopupIsOpen());
    EXPECT_FLOAT_EQ(offsetX(), 12);
}

TEST_F(LevelMapTest, ThirteenPointsIsNoTap) {
    ASSERT_TRUE(openMap());
    Vec2 level1 = screenPosOf(1);
    driver->drag(level1, level1 + Vec2(0, 13), 2);
    driver->advance(0.3);
    EXPECT_FALSE(startPopupIsOpen());
    EXPECT_FLOAT_EQ(offsetX(), 0);
}

TEST_F(LevelMapTest, TappingLevelsWithAndWithoutLives) {
    profile->setMaxLevel(5);
    profile->setLifeCount(0);
    ASSERT_TRUE(openMap(5));
    // The newest level needs a life: the buy-lives dialog.
    driver->tap(screenPosOf(5));
    EXPECT_EQ(screens::pendingDialogRequests(), std::vector<std::string>{"AddHeartLayer"});
    EXPECT_FALSE(startPopupIsOpen());
    std::vector<ui::DialogLayer*> open = screens::openDialogs();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_STREQ(open[0]->registeredName(), "AddHeartLayer");
    open[0]->close();
    // A locked level does nothing at all.
    driver->tap(screenPosOf(6));
    EXPECT_EQ(screens::pendingDialogRequests().size(), 1u);
    EXPECT_EQ(toasts(), 0);
    // An older level can be replayed without lives.
    driver->tap(screenPosOf(3));
    EXPECT_EQ(profile->getCurrentLevel(), 3);
    EXPECT_TRUE(startPopupIsOpen());
}

TEST_F(LevelMapTest, TheLastItemOnlyShowsAToast) {
    profile->setMaxLevel(270);
    ASSERT_TRUE(openMap(270));
    driver->tap(screenPosOf(271));
    EXPECT_EQ(toasts(), 1);
    EXPECT_FALSE(startPopupIsOpen());
    EXPECT_EQ(profile->getCurrentLevel(), 270);
}

TEST_F(LevelMapTest, OpenLockedAndCurrentItemsLookDifferent) {
    profile->setMaxLevel(5);
    ASSERT_TRUE(openMap());
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::getInstance();
    const auto& items = map->getLsTouches();
    for (int i = 0; i < 5; ++i) {
        engine::Sprite* picture = items[i]->getDisplay();
        EXPECT_NE(picture->getSpriteFrame(),
                  frames.getSpriteFrameByName("level/level_disable.png").get())
            << i;
        // The number and the stars, and only on the newest level the glow behind it.
        int behind = 0;
        for (auto& c : picture->getChildren()) behind += c->getLocalZOrder() < 0;
        EXPECT_EQ(behind, i == 4 ? 1 : 0) << i;
        EXPECT_GE(picture->getChildrenCount(), 2u) << i;
    }
    for (int i : {5, 100, 270}) {
        engine::Sprite* picture = items[i]->getDisplay();
        EXPECT_EQ(picture->getSpriteFrame(),
                  frames.getSpriteFrameByName("level/level_disable.png").get())
            << i;
        EXPECT_EQ(picture->getChildrenCount(), 0u) << i;
    }
}

TEST_F(LevelMapTest, StarsPerLevelAndInTotal) {
    data::LevelList levels = profile->getLevels();
    ASSERT_GT(levels.size(), 4u);
    const data::LevelItem& one = *levels[1];
    EXPECT_EQ(board::starsForScore(one, one.onestar - 1), 0);
    EXPECT_EQ(board::starsForScore(one, one.onestar), 1);
    EXPECT_EQ(board::starsForScore(one, one.twostar), 2);
    EXPECT_EQ(board::starsForScore(one, one.threestar - 1), 2);
    EXPECT_EQ(board::starsForScore(one, one.threestar), 3);

    profile->setMaxLevel(4);
    profile->setLevelMaxScore(1, levels[1]->twostar);
    profile->setLevelMaxScore(2, levels[2]->threestar + 5);
    profile->setLevelMaxScore(3, levels[3]->onestar);
    ASSERT_TRUE(openMap());
    EXPECT_EQ(map->m_nTotalStars, 6);
    EXPECT_EQ(map->lbStars->getString(), "6");
    // The item of level 1 carries the two-star strip.
    auto strip = engine::SpriteFrameCache::getInstance().getSpriteFrameByName("x2.png");
    bool found = false;
    for (auto& c : map->getLsTouches()[0]->getDisplay()->getChildren())
        if (auto* s = dynamic_cast<engine::Sprite*>(c.get()))
            found |= s->getSpriteFrame() == strip.get();
    EXPECT_TRUE(found);
}

TEST_F(LevelMapTest, LivesCountdown) {
    EXPECT_EQ(LevelLayer::leftTimeText(1400), "23:20");
    EXPECT_EQ(LevelLayer::leftTimeText(1500), "25:00");
    EXPECT_EQ(LevelLayer::leftTimeText(1), "0:01");

    ASSERT_TRUE(openMap());
    EXPECT_EQ(map->lbLeftTime->getString(), "00:00");  // five lives
    profile->setLifeCount(3);
    profile->setLifeShortageTime(static_cast<int>(base::nowSeconds()) - 100);
    map->onTimeTick(1);
    EXPECT_EQ(map->lbLeftTime->getString(), "23:20");
    EXPECT_EQ(map->lbLife->getString(), "3");
    // Every second it counts down; a full interval brings a life back.
    driver->advance(1.0);
    EXPECT_EQ(map->lbLeftTime->getString(), "23:19");
    profile->setLifeShortageTime(static_cast<int>(base::nowSeconds()) - 1500);
    map->onTimeTick(1);
    EXPECT_EQ(profile->getLifeCount(), 4);
    EXPECT_EQ(map->lbLife->getString(), "4");
}

TEST_F(LevelMapTest, TitleScreenLeadsToTheMapAndScalesItsCentre) {
    EXPECT_FLOAT_EQ(screens::MainScene::centerScale(400), 400.0f / 480);
    EXPECT_FLOAT_EQ(screens::MainScene::centerScale(300), 0.8f);
    EXPECT_FLOAT_EQ(screens::MainScene::centerScale(600), 1.0f);

    engine::Director::getInstance().replaceScene(screens::MainScene::scene());
    driver->step();
    auto* title = dynamic_cast<screens::MainScene*>(
        engine::Director::getInstance().getRunningScene()->getChildren()[0].get());
    ASSERT_TRUE(title);
    ASSERT_TRUE(title->lbStart && title->menu && title->logo);
    EXPECT_EQ(title->lbStart->getString(), "Play");
    EXPECT_FALSE(title->lbMore->isVisible());
    driver->tap(
        title->lbStart->convertToWorldSpace({title->lbStart->getContentSize().width / 2, 8}));
    driver->step();
    auto* running = engine::Director::getInstance().getRunningScene();
    ASSERT_TRUE(running && !running->getChildren().empty());
    EXPECT_TRUE(dynamic_cast<LevelLayer*>(running->getChildren()[0].get()));
    // The back key on the map returns to the title screen.
    driver->pressBack();
    driver->step();
    EXPECT_TRUE(dynamic_cast<screens::MainScene*>(
        engine::Director::getInstance().getRunningScene()->getChildren()[0].get()));
}

}  // namespace

namespace {

// Overlapping items: the one drawn on top takes the touch.
class Items : public engine::Node, public screens::LsTouchEvent {
public:
    static engine::RefPtr<Items> create() { return engine::RefPtr<Items>(new Items()); }
    void touchEventAction(screens::LsTouch* item, int type) override {
        hits.push_back({item ? item->getEventId() : -1, type});
    }
    engine::Node* touchEventOwner() override { return this; }
    std::vector<std::pair<int, int>> hits;
};

engine::RefPtr<screens::LsTouch> itemAt(engine::Vec2 p) {
    engine::RefPtr<screens::LsTouch> item = screens::LsTouch::create();
    engine::RefPtr<engine::Sprite> picture = engine::Sprite::create();
    picture->setContentSize({40, 40});
    picture->setAnchorPoint({0.5f, 0.5f});
    item->setDisplay(picture);
    item->setPosition(p);
    return item;
}

TEST_F(LevelMapTest, OverlappingItemsGoToTheOneOnTop) {
    engine::RefPtr<engine::Scene> s = engine::Scene::create();
    engine::RefPtr<Items> owner = Items::create();
    s->addChild(owner);
    engine::RefPtr<engine::Node> low = engine::Node::create(), high = engine::Node::create();
    owner->addChild(low, 1);
    owner->addChild(high, 2);
    auto a = itemAt({100, 100}), b = itemAt({110, 100}), c = itemAt({120, 100}),
         far = itemAt({300, 300});
    high->addChild(a);  // on top through its parent's z-order, though registered first
    low->addChild(b);
    low->addChild(c);  // later in the same parent: above b
    owner->addLsTouch(a, 0);
    owner->addLsTouch(b, 1);
    owner->addLsTouch(c, 2);
    owner->addLsTouch(far, 3);  // never added to the tree: not running, never hit
    engine::Director::getInstance().replaceScene(s);
    driver->step();

    engine::Touch touch(0, {105, 100});
    owner->sendTouchMessage(&touch, 1);
    engine::Touch between(0, {125, 100});
    owner->sendTouchMessage(&between, 0);
    engine::Touch nothing(0, {300, 300});
    owner->sendTouchMessage(&nothing, 2);
    EXPECT_EQ(owner->hits, (std::vector<std::pair<int, int>>{{0, 1}, {2, 0}, {-1, 2}}));
    EXPECT_EQ(owner->getPriorityTouch(b.get(), c.get()), c.get());
    EXPECT_EQ(owner->getPriorityTouch(c.get(), a.get()), a.get());
    // No common ancestor at or below the owner: the first wins.
    EXPECT_EQ(owner->getPriorityTouch(a.get(), far.get()), a.get());
}

}  // namespace
