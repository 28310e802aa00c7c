// Usage-analytics events raised by the screens, as they land in the event log: the level map's
// taps and buttons and the win dialog's next and replay. (The level's own events, boosters and
// the continue dialog are checked where those are played.)
#include <gtest/gtest.h>

#include "engine/scene/director.h"
#include "play_fixture.h"
#include "screens/game_win_layer.h"
#include "screens/level_layer.h"
#include "screens/pending_dialogs.h"
#include "screens/screen_flow.h"
#include "screens/screen_stack.h"
#include "ui/dialog_layer.h"

namespace {

using engine::RefPtr;
using nlohmann::json;

// Runs the real screens and reads back the usage events they log. SetUp installs the screen flow
// and drops dialog requests still pending, so that one test's requests do not carry over into the
// next; TearDown removes the flow before the base fixture goes.
class AnalyticsEventsTest : public playtest::PlayTest {
protected:
    void SetUp() override {
        frameSize = {640, 960};
        PlayTest::SetUp();
        screens::installScreenFlow();
        screens::clearPendingDialogRequests();
    }
    void TearDown() override {
        screens::uninstallScreenFlow();
        PlayTest::TearDown();
    }

    // Taps the middle of the node's own box, turned into world coordinates, so the position of its
    // parents does not matter. A null node fails the test here but returns only to the caller,
    // which runs on.
    void tapCentreOf(engine::Node* node) {
        ASSERT_TRUE(node);
        engine::Size s = node->getContentSize();
        driver->tap(node->convertToWorldSpace({s.width / 2, s.height / 2}));
    }
    void press(ui::ScreenLayer* screen, int tag) {
        // The first button with the tag gets the tap; a missing tag is a recorded failure, not an
        // abort.
        for (auto& b : screen->getButtons())
            if (b->getTag() == tag) return tapCentreOf(b.get());
        ADD_FAILURE() << screen->registeredName() << " has no button with tag " << tag;
    }
    RefPtr<screens::LevelLayer> openMap() {
        RefPtr<engine::Scene> s = screens::LevelLayer::scene();
        RefPtr<screens::LevelLayer> map;
        // scene() gives the wrapping scene, so the map is looked up among its children; without
        // one the result stays null, which callers must check.
        for (auto& c : s->getChildren())
            if (auto* m = dynamic_cast<screens::LevelLayer*>(c.get()))
                map = RefPtr<screens::LevelLayer>(m);
        engine::Director::getInstance().replaceScene(s);
        driver->step();
        return map;
    }
};

TEST_F(AnalyticsEventsTest, TheLevelMapReportsLevelTapsAndItsShopButtons) {
    data::GameData* profile = data::GameData::getInstance();
    profile->setMaxLevel(3);
    // The coin and life counts come back as the texts "64" and "4" in the events expected below.
    profile->setCoinsCount(64);
    profile->setLifeCount(4);
    {
        RefPtr<screens::LevelLayer> map = openMap();
        ASSERT_TRUE(map);
        press(map.get(), 0);  // coin shop, which hands over to the daily tasks
        for (ui::DialogLayer* dialog : screens::openDialogs()) dialog->close();
        press(map.get(), 10);  // buy lives
    }
    {
        RefPtr<screens::LevelLayer> map = openMap();
        ASSERT_TRUE(map);
        const auto& items = map->getLsTouches();
        ASSERT_GE(items.size(), 2u);
        tapCentreOf(items[1]->getDisplay());  // level 2
    }
    EXPECT_EQ(usageEvents("level_click_add_coins"), std::vector<json>{json({{"__ct__", "64"}})});
    EXPECT_EQ(usageEvents("level_click_add_life"), std::vector<json>{json({{"__ct__", "4"}})});
    EXPECT_EQ(usageEvents("level_click_item"), std::vector<json>{json({{"__ct__", "2"}})});
}

TEST_F(AnalyticsEventsTest, TheWinDialogReportsNextAndReplay) {
    // Button 1 is next and button 2 is replay; both rounds add to the same list of events, so the
    // order is checked too.
    for (int button : {1, 2}) {
        ASSERT_TRUE(open(1));
        data::GameData::getInstance()->setMaxLevel(5);
        RefPtr<screens::GameWinLayer> win = screens::GameWinLayer::getLayer(1);
        ASSERT_TRUE(win);
        scene->addChild(win, 200);
        driver->step();
        press(win.get(), button);
        driver->step();
    }
    EXPECT_EQ(usageEvents("game_win_click"),
              (std::vector<json>{json({{"type", "next"}}), json({{"type", "replay"}})}));
}

}  // namespace
