// The daily-task dialog against the real web service on a loopback port: one paid check-in per
// local day of the service's clock, failures that pay nothing, an answer handled after the
// dialog closed, and the share and rate rewards.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <ctime>

#include "base/localized_string.h"
#include "engine/io/settings_store.h"
#include "online/checkin_layer.h"
#include "online/web_answer.h"
#include "services/host_messages.h"
#include "services/online_config.h"
#include "services/web_service.h"
#include "services_harness.h"

namespace {

using engine::RefPtr;
using online::CheckinLayer;

// Fixture for the tests of the check-in dialog. It collects the host messages the dialog sends and
// can put a local HTTP server in the place of the service. Button tags used throughout: 0 closes,
// 1 checks in, 2 shares, 3 rates.
class CheckinDialogTest : public servicetest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // Share and rate messages only (the map asks for its banner too).
        services::setHostMessageSink([this](const std::string& json) {
            // Other messages are dropped here, so the tests can compare hostMessages.size() and
            // its indexes exactly.
            if (json.find("\"startShare\"") != std::string::npos ||
                json.find("\"startRate\"") != std::string::npos)
                hostMessages.push_back(json);
        });
    }
    // The sink captures this, so it is cleared before the fixture goes away. The server must be
    // stopped before the join, because listen_after_bind() keeps its thread busy until then, and a
    // std::thread that is still joinable when destroyed terminates the program.
    void TearDown() override {
        services::setHostMessageSink(nullptr);
        if (stub) stub->stop();
        if (stubThread.joinable()) stubThread.join();
        ServicesTest::TearDown();
    }

    // The map is opened once and reused, so a second call in one test shows a new dialog on the
    // same map. The returned reference keeps the dialog alive after it closes, which lets a test
    // still inspect it.
    RefPtr<CheckinLayer> openTasks() {
        if (!map) openMap();
        return show(CheckinLayer::getLayer(), *map);
    }
    engine::ControlButton* button(CheckinLayer* d, int tag) {
        return dynamic_cast<engine::ControlButton*>(d->nodes->getChildByTag(tag));
    }
    // A null from button() becomes "?", so a button that is not there gives a string to compare
    // instead of a crash.
    std::string title(CheckinLayer* d, int tag) {
        engine::ControlButton* b = button(d, tag);
        return b ? b->getTitleForState(engine::ControlState::Normal) : "?";
    }
    // Checks in and waits for the answer; the toasts shown on the map.
    std::vector<std::string> checkIn(CheckinLayer* d) {
        // Answers are held before the press. Otherwise a fast answer could enable the button again
        // before the check that it is disabled. The hold must be lifted before waitForAnswers(),
        // which would otherwise wait for an answer that is being kept back.
        holdAnswers = true;
        press(d, 1);
        EXPECT_FALSE(button(d, 1)->isEnabled()) << "the button waits for the answer";
        holdAnswers = false;
        waitForAnswers();
        EXPECT_TRUE(button(d, 1)->isEnabled());
        return toastTexts(*map);
    }
    // The default of 0 stands for "no day stored", which the failure tests compare against.
    static int storedDay() {
        return engine::SettingsStore::getInstance().getIntegerForKey(CheckinLayer::kCheckinKey, 0);
    }
    static std::string text(const char* key) { return base::LocalizedString(key, ""); }

    // A stand-in service that answers every check-in with `status` and `body`.
    void serveStub(int status, std::string body) {
        // A previous stub must be stopped and joined before this is called again, since assigning
        // to a std::thread that is still joinable terminates the program. Binding happens on the
        // calling thread, so the port is known before the base URL is built from it.
        stub = std::make_unique<httplib::Server>();
        stub->set_keep_alive_max_count(1);  // no idle connection to wait for when it stops
        stub->Get("/checkin.php",
                  [this, status, body](const httplib::Request&, httplib::Response& res) {
                      // Keeps the answer back while holdAnswers is set, but for a bounded time:
                      // 10,000 sleeps of at least 1 ms, so about ten seconds or more. A test that
                      // forgets to lift the hold therefore cannot block the server thread forever.
                      for (int i = 0; i < 10'000 && holdAnswers; ++i)
                          std::this_thread::sleep_for(std::chrono::milliseconds(1));
                      res.status = status;
                      res.set_content(body, "text/plain");
                  });
        int stubPort = stub->bind_to_any_port("127.0.0.1");
        ASSERT_GT(stubPort, 0);
        stubThread = std::thread([this] { stub->listen_after_bind(); });
        services::setWebServiceBaseUrl("http://127.0.0.1:" + std::to_string(stubPort));
    }

    std::vector<std::string> hostMessages;
    std::unique_ptr<httplib::Server> stub;
    std::thread stubThread;
};

// The first check-in takes the coins from 10 to 35, a reward of 25. The second is made an hour
// later by the service's clock and still gets an answer, but shows the "had" text and leaves the
// coins at 35.
TEST_F(CheckinDialogTest, ASecondCheckinOnTheSameDayPaysNothing) {
    profile->setCoinsCount(10);
    RefPtr<CheckinLayer> tasks = openTasks();
    EXPECT_EQ(checkIn(tasks.get()), std::vector<std::string>{text("checkin_success")});
    EXPECT_EQ(profile->getCoinsCount(), 35);
    EXPECT_EQ(storedDay(), online::localDayOf(serviceNow).key());
    EXPECT_EQ(map->lbCoins->getString(), "35");
    EXPECT_EQ(gameCalls("GAVirtualCurrency::onReward").back(), (playtest::json{25.0, "签到"}));

    serviceNow += 3600;  // later that day
    std::vector<std::string> toasts = checkIn(tasks.get());
    EXPECT_EQ(toasts.back(), text("checkin_had"));
    EXPECT_EQ(profile->getCoinsCount(), 35);
}

TEST_F(CheckinDialogTest, CheckinsJustBeforeAndAfterLocalMidnightBothPay) {
    std::tm midnight{};
    // std::tm counts years from 1900 and months from 0, so this is 6 March 2014, 00:00 local time.
    // With tm_isdst at -1, mktime works out daylight saving itself, so the test holds in whatever
    // time zone it runs.
    midnight.tm_year = 114;
    midnight.tm_mon = 2;
    midnight.tm_mday = 6;
    midnight.tm_isdst = -1;
    const int64_t t = std::mktime(&midnight);
    profile->setCoinsCount(0);
    RefPtr<CheckinLayer> tasks = openTasks();
    serviceNow = t - 60;
    checkIn(tasks.get());
    // The day key reads as year, month and day in tm's own counting: 114, 02, 05 is 5 March 2014.
    // Two minutes of service time separate the check-ins, yet the key moves to 1140206 and both
    // pay: 2 * 25 = 50.
    EXPECT_EQ(storedDay(), 1140205);
    serviceNow = t + 60;
    EXPECT_EQ(checkIn(tasks.get()).back(), text("checkin_success"));
    EXPECT_EQ(storedDay(), 1140206);
    EXPECT_EQ(profile->getCoinsCount(), 50);
}

TEST_F(CheckinDialogTest, WithoutNetworkNothingIsPaidAndTheButtonComesBack) {
    profile->setCoinsCount(10);
    goOffline();
    RefPtr<CheckinLayer> tasks = openTasks();
    EXPECT_EQ(checkIn(tasks.get()), std::vector<std::string>{text("checkin_network_fail")});
    EXPECT_EQ(profile->getCoinsCount(), 10);
    // The day must stay unstored as well as unpaid. A stored day would make a later try on that
    // day count as a repeat.
    EXPECT_EQ(storedDay(), 0);
}

TEST_F(CheckinDialogTest, AnswersThatAreNoTimeOrNoAnswerAtAll) {
    // Another status, an overlong body or a body that is no time (a captive portal's page, an
    // empty 200) is no answer: a network failure, nothing paid, the button back.
    profile->setCoinsCount(0);
    RefPtr<CheckinLayer> tasks = openTasks();
    // The 500 and 404 answers carry a valid time, so the status alone has to reject them. The
    // third body starts with the same valid time but is 110 characters long, so there the length
    // has to.
    for (auto [status, body] :
         {std::pair{500, std::string("1394020800")}, std::pair{404, std::string("1394020800")},
          std::pair{200, "1394020800" + std::string(100, ' ')}, std::pair{200, std::string("soon")},
          std::pair{200, std::string("<html>")}, std::pair{200, std::string("")},
          std::pair{200, std::string(" \r\n")}}) {
        SCOPED_TRACE(body);
        serveStub(status, body);
        // The same dialog stays open through the loop, so the newest toast is the one compared.
        EXPECT_EQ(checkIn(tasks.get()).back(), text("checkin_network_fail"));
        EXPECT_EQ(profile->getCoinsCount(), 0);
        EXPECT_EQ(storedDay(), 0);
        // Ends this round's server and thread so that the next serveStub() can replace both.
        stub->stop();
        stubThread.join();
    }
    // A time with trailing text still reads like atoi.
    serveStub(200, "1394020800\r\n");
    // After seven failed tries the check-in still pays, so none of them used up the day.
    // 1394020800 is noon UTC on 5 March 2014, which gives the key 1140205 in nearly all time
    // zones.
    EXPECT_EQ(checkIn(tasks.get()).back(), text("checkin_success"));
    EXPECT_EQ(storedDay(), 1140205);
    EXPECT_EQ(profile->getCoinsCount(), 25);
    stub->stop();
    stubThread.join();
}

// The check-in is sent, then the dialog is closed while the answer is held back. The coins and the
// day must still be saved when the answer arrives, but with the dialog off the map no toast may
// appear.
TEST_F(CheckinDialogTest, AnAnswerAfterTheDialogClosedStillPaysOnceWithoutAToast) {
    profile->setCoinsCount(0);
    RefPtr<CheckinLayer> tasks = openTasks();
    holdAnswers = true;
    press(tasks.get(), 1);
    press(tasks.get(), 0);
    EXPECT_EQ(tasks->getParent(), nullptr);
    tasks = nullptr;  // only the request holds the dialog now
    holdAnswers = false;
    waitForAnswers();
    EXPECT_EQ(profile->getCoinsCount(), 25);
    EXPECT_EQ(storedDay(), online::localDayOf(serviceNow).key());
    EXPECT_TRUE(toastTexts(*map).empty());
}

// Pins the limit from both sides: hidden at level 6, shown at level 7. The online parameter is "1"
// in both halves, so the level alone switches rewardsEnabled. The dialog is closed and opened anew
// after the level changes.
TEST_F(CheckinDialogTest, ShareAndRateAppearPastLevelSix) {
    services::setOnlineConfigParam("showRateInfo", "1");
    profile->setMaxLevel(6);
    RefPtr<CheckinLayer> tasks = openTasks();
    EXPECT_FALSE(button(tasks.get(), 2)->isVisible());
    EXPECT_FALSE(button(tasks.get(), 3)->isVisible());
    EXPECT_FALSE(tasks->lbInfo->isVisible());
    EXPECT_FALSE(tasks->rewardsEnabled);
    tasks->close();

    profile->setMaxLevel(7);
    tasks = openTasks();
    EXPECT_TRUE(button(tasks.get(), 2)->isVisible());
    EXPECT_TRUE(button(tasks.get(), 3)->isVisible());
    EXPECT_TRUE(tasks->lbInfo->isVisible());
    EXPECT_TRUE(tasks->rewardsEnabled);
}

TEST_F(CheckinDialogTest, ShareAndRatePayOnceEachWhenRewardsAreOn) {
    services::setOnlineConfigParam("showRateInfo", "1");
    profile->setMaxLevel(7);
    profile->setCoinsCount(0);
    RefPtr<CheckinLayer> tasks = openTasks();
    EXPECT_EQ(title(tasks.get(), 2), text("label_share"));
    EXPECT_EQ(title(tasks.get(), 3), text("label_rate"));
    press(tasks.get(), 2);
    EXPECT_EQ(title(tasks.get(), 2), text("label_share_done"));
    EXPECT_EQ(map->lbCoins->getString(), "25") << "the map's coins follow under the open dialog";
    press(tasks.get(), 2);
    EXPECT_EQ(profile->getCoinsCount(), 25);
    press(tasks.get(), 3);
    press(tasks.get(), 3);
    EXPECT_EQ(profile->getCoinsCount(), 50);
    EXPECT_EQ(title(tasks.get(), 3), text("label_rate_done"));
    // Two presses on each button make four messages: the host is asked again on the second press,
    // though that press pays nothing. Indexes 0 and 1 belong to share, 2 and 3 to rate.
    ASSERT_EQ(hostMessages.size(), 4u);
    EXPECT_NE(hostMessages[0].find("\"startShare\""), std::string::npos);
    EXPECT_NE(hostMessages[0].find("\"onShared\""), std::string::npos);
    EXPECT_NE(hostMessages[2].find("\"startRate\""), std::string::npos);
    EXPECT_NE(hostMessages[2].find("\"onRated\""), std::string::npos);
    auto rewards = gameCalls("GAVirtualCurrency::onReward");
    ASSERT_EQ(rewards.size(), 2u);
    EXPECT_EQ(rewards[0], (playtest::json{25.0, "分享"}));
    EXPECT_EQ(rewards[1], (playtest::json{25.0, "评分"}));
    EXPECT_EQ(map->lbCoins->getString(), "50");
    press(tasks.get(), 0);
    // Closing the dialog must not add the rewards to the map's label a second time.
    EXPECT_EQ(map->lbCoins->getString(), "50");
}

// Level 20 is well past the limit, so the buttons work and the parameter "0" alone turns the
// rewards off. The titles stay plain after a press, and the shared flag stays unset, so an unpaid
// share is not recorded as a rewarded one.
TEST_F(CheckinDialogTest, WithRewardsOffShareAndRateOnlyAskTheHost) {
    services::setOnlineConfigParam("showRateInfo", "0");
    profile->setMaxLevel(20);
    profile->setCoinsCount(0);
    RefPtr<CheckinLayer> tasks = openTasks();
    // No reward is promised where none is paid.
    EXPECT_EQ(title(tasks.get(), 2), text("label_share_plain"));
    EXPECT_EQ(title(tasks.get(), 3), text("label_rate_plain"));
    press(tasks.get(), 2);
    press(tasks.get(), 3);
    EXPECT_EQ(title(tasks.get(), 2), text("label_share_plain"));
    EXPECT_EQ(hostMessages.size(), 2u);
    EXPECT_EQ(profile->getCoinsCount(), 0);
    EXPECT_FALSE(
        engine::SettingsStore::getInstance().getBoolForKey(CheckinLayer::kSharedKey, false));
}

}  // namespace
