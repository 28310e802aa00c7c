// The buy-lives, not-enough-coins and coin-shop dialogs on the real level map: prices, the
// five-lives limit, what a shortage opens, and that every path to the shop ends in the daily
// tasks.

#include <gtest/gtest.h>

#include "online/add_heart_layer.h"
#include "online/checkin_layer.h"
#include "online/get_coins_layout.h"
#include "online/no_coins_layout.h"
#include "screens/pending_dialogs.h"
#include "services_harness.h"

namespace {

using engine::RefPtr;
using online::AddHeartLayer;
using online::NoCoinsLayout;

// The tests open a scene, show a dialog on it and press buttons by tag, then compare the profile's
// coins and lives, the dialogs left on the scene and the recorded events. Where a starting balance
// matters, it goes into the profile before the map opens. Dialogs are held in a RefPtr because a
// closed one has left its parent and is still asked about that afterwards.
class LivesCoinsDialogsTest : public servicetest::ServicesTest {
protected:
    // A tag that no button carries adds a failure of its own, so an EXPECT_FALSE on the result
    // cannot pass just because the button is absent.
    bool enabled(ui::DialogLayer* dialog, int tag) {
        for (auto& b : dialog->getButtons())
            if (b->getTag() == tag) return b->isEnabled();
        ADD_FAILURE() << "no button " << tag;
        return false;
    }
    // Gives the type of each recorded add_heart event in order. Events pile up over a test, so the
    // test that buys in a loop looks at the last one.
    std::vector<std::string> heartEvents() {
        std::vector<std::string> types;
        for (auto& e : usageEvents("add_heart")) types.push_back(e["type"]);
        return types;
    }
};

TEST_F(LivesCoinsDialogsTest, BuyingAllLivesCostsFiftyCoins) {
    struct Case {
        int coins, lives;
        int coinsAfter, livesAfter;
        bool closes;
        std::vector<std::string> dialogsAfter;
    };
    // The price is flat: filling up costs 50 whether none or three lives are left, so 80 coins and
    // 3 lives end as 30 and 5. With 49, one coin short, nothing is spent and the no-coins dialog
    // joins the one that stays open.
    const Case cases[] = {
        {50, 0, 0, 5, true, {}},
        {80, 3, 30, 5, true, {}},
        {49, 0, 49, 0, false, {"AddHeartLayer", "NoCoinsLayout"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        profile->setCoinsCount(c.coins);
        profile->setLifeCount(c.lives);
        ASSERT_TRUE(openMap());
        RefPtr<AddHeartLayer> dialog = show(AddHeartLayer::getLayer(), *map);
        press(dialog.get(), 1);
        EXPECT_EQ(profile->getCoinsCount(), c.coinsAfter);
        EXPECT_EQ(profile->getLifeCount(), c.livesAfter);
        EXPECT_EQ(dialog->getParent() == nullptr, c.closes);
        EXPECT_EQ(dialogsOn(*map), c.dialogsAfter);
        EXPECT_EQ(map->lbCoins->getString(), std::to_string(c.coinsAfter));
        EXPECT_EQ(map->lbLife->getString(), std::to_string(c.livesAfter))
            << "at once, not at the next tick";
        EXPECT_EQ(heartEvents().back(), "full");
    }
    // Two of the three cases pay. The refused one reports its "full" event too but makes no
    // purchase, and the count runs over the whole loop.
    EXPECT_EQ(gameCalls("GAItem::onPurchase").size(), 2u);
    EXPECT_EQ(gameCalls("GAItem::onPurchase").front(), (playtest::json{"heart5", 1, 50.0}));
}

TEST_F(LivesCoinsDialogsTest, OneLifeCostsTwelveAndTheDialogStaysUntilFive) {
    profile->setCoinsCount(30);
    profile->setLifeCount(3);
    ASSERT_TRUE(openMap());
    RefPtr<AddHeartLayer> dialog = show(AddHeartLayer::getLayer(), *map);
    press(dialog.get(), 2);
    EXPECT_EQ(profile->getLifeCount(), 4);
    EXPECT_EQ(map->lbLife->getString(), "4");
    EXPECT_EQ(profile->getCoinsCount(), 18);
    EXPECT_EQ(dialog->getParent(), map.get());
    // 18 coins are too few for the offer of 50, yet it stays enabled: a shortage shows when the
    // button is pressed, not in its state.
    EXPECT_TRUE(enabled(dialog.get(), 1));
    EXPECT_TRUE(enabled(dialog.get(), 2));
    // Twelve coins and four lives: the last life leaves no coins and both offers off.
    profile->setCoinsCount(12);
    press(dialog.get(), 2);
    EXPECT_EQ(profile->getLifeCount(), 5);
    EXPECT_EQ(profile->getCoinsCount(), 0);
    EXPECT_FALSE(enabled(dialog.get(), 1));
    EXPECT_FALSE(enabled(dialog.get(), 2));
    EXPECT_EQ(map->lbCoins->getString(), "0");
    EXPECT_EQ(heartEvents(), (std::vector<std::string>{"one", "one"}));
    EXPECT_EQ(gameCalls("GAItem::onPurchase").back(), (playtest::json{"heart", 1, 12.0}));
}

TEST_F(LivesCoinsDialogsTest, ElevenCoinsBuyNoLifeButOpenTheNoCoinsDialog) {
    profile->setCoinsCount(11);
    profile->setLifeCount(2);
    ASSERT_TRUE(openMap());
    RefPtr<AddHeartLayer> dialog = show(AddHeartLayer::getLayer(), *map);
    // One coin short of twelve: both balances stay, but the attempt is still reported as "one".
    press(dialog.get(), 2);
    EXPECT_EQ(profile->getLifeCount(), 2);
    EXPECT_EQ(profile->getCoinsCount(), 11);
    EXPECT_EQ(dialogsOn(*map), (std::vector<std::string>{"AddHeartLayer", "NoCoinsLayout"}));
    EXPECT_EQ(heartEvents(), std::vector<std::string>{"one"});
}

TEST_F(LivesCoinsDialogsTest, WithFiveLivesBothOffersAreOffFromTheStart) {
    profile->setCoinsCount(500);
    profile->setLifeCount(5);
    ASSERT_TRUE(openMap());
    RefPtr<AddHeartLayer> dialog = show(AddHeartLayer::getLayer(), *map);
    EXPECT_FALSE(enabled(dialog.get(), 1));
    EXPECT_FALSE(enabled(dialog.get(), 2));
    // Even called directly, buying with five lives changes nothing but is reported.
    dialog->onButtonClicked(dialog->layerButtons->getChildByTag(1),
                            engine::ControlEvent::TouchUpInside);
    EXPECT_EQ(profile->getCoinsCount(), 500);
    EXPECT_EQ(dialog->getParent(), map.get());
    EXPECT_EQ(heartEvents(), std::vector<std::string>{"full"});
    // Button 0 closes the dialog, and it works while both offers are off.
    press(dialog.get(), 0);
    EXPECT_EQ(dialog->getParent(), nullptr);
}

TEST_F(LivesCoinsDialogsTest, ConfirmingNoCoinsLeadsToTheDailyTasksOnTheSameParent) {
    ASSERT_TRUE(openMap());
    RefPtr<NoCoinsLayout> noCoins = show(NoCoinsLayout::getLayer(), *map, 100);
    ASSERT_TRUE(noCoins->lbContent);
    EXPECT_EQ(noCoins->getButtons().size(), 2u);
    press(noCoins.get(), noCoins->btnConfirm->getTag());
    EXPECT_EQ(noCoins->getParent(), nullptr);
    // The coin shop came and went at once: the daily tasks are in its place.
    EXPECT_EQ(dialogsOn(*map), std::vector<std::string>{"CheckinLayer"});

    RefPtr<NoCoinsLayout> again = show(NoCoinsLayout::getLayer(), *map, 100);
    // Cancelling opens nothing: the one CheckinLayer still on the map is left from the
    // confirmation above.
    press(again.get(), again->btnCancel->getTag());
    EXPECT_EQ(again->getParent(), nullptr);
    EXPECT_EQ(dialogsOn(*map), std::vector<std::string>{"CheckinLayer"});
}

TEST_F(LivesCoinsDialogsTest, TheMapsButtonsOpenTheRealDialogs) {
    ASSERT_TRUE(openMap());
    screens::openCoinShopDialog(*map, 50);
    driver->step();
    EXPECT_EQ(dialogsOn(*map), std::vector<std::string>{"CheckinLayer"});
    // The daily tasks from the first call must go, or they would stand in the list compared after
    // the next one.
    for (auto& c : map->getChildren())
        if (auto* d = dynamic_cast<ui::DialogLayer*>(c.get())) d->close();
    screens::openBuyLivesDialog(*map, 50);
    EXPECT_EQ(dialogsOn(*map), std::vector<std::string>{"AddHeartLayer"});
}

TEST_F(LivesCoinsDialogsTest, TheLevelScenesCoinButtonLeadsToTheDailyTasksToo) {
    play::GameScene* level = open(1);
    ASSERT_TRUE(level);
    // The same call with a level scene as parent: the daily tasks come up on the scene that was
    // passed in.
    screens::openCoinShopDialog(*level, 200);
    driver->step();
    EXPECT_EQ(dialogsOn(*level), std::vector<std::string>{"CheckinLayer"});
}

}  // namespace
