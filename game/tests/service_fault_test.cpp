// The check-in and coupon dialogs through the real libcurl client against a server that
// misbehaves (hangs, closes early, redirects for ever, sends megabytes or never stops): each
// ends in the dialog's own failure toast, pays and stores nothing, and leaves the dialog usable,
// so that a retry against the real service pays exactly once; the online configuration keeps
// its local values. A dialog closed or a scene left while its request hangs lets go of the
// dialog once the request gives up, paying nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "base/localized_string.h"
#include "engine/base/task_queue.h"
#include "engine/io/http_client.h"
#include "engine/io/settings_store.h"
#include "engine/scene/director.h"
#include "faulty_server_harness.h"
#include "online/checkin_layer.h"
#include "online/edit_box_dialog.h"
#include "online/web_answer.h"
#include "services/online_config.h"
#include "services/web_service.h"
#include "services_harness.h"
#include "ui/screen_layer.h"

namespace {

using engine::RefPtr;
using online::CheckinLayer;
using online::EditBoxDialog;
using servicetest::Fault;
using servicetest::FaultyServer;

// Both dialogs give their close and action buttons these same tags, so press() can close either
// one or send either one's request.
constexpr int kCloseTag = 0, kActionTag = 1;

// Adds short client limits and a remembered good address to the real service that ServicesTest
// starts. That service keeps running through each test, so changing the base URL is enough to move
// between it and a faulty server.
class ServiceFaultTest : public servicetest::ServicesTest {
protected:
    // The base runs first because it starts the service and sets the address that goodUrl
    // remembers.
    void SetUp() override {
        ServicesTest::SetUp();
        goodUrl = services::webServiceBaseUrl();
        // Short enough that a hang ends within the test; the body limit stays the shipped one.
        engine::HttpLimits quick;
        // A hang fails after 300 ms, far inside the 20 s or so that waitForAnswers() allows before
        // it reports a failure.
        quick.connectTimeoutMs = 300;
        quick.totalTimeoutMs = 300;
        engine::HttpClient::getInstance().setLimits(quick);
    }
    void TearDown() override {
        // The client is one shared instance that outlives the test, so the short limits would
        // otherwise carry over into whatever runs next.
        engine::HttpClient::getInstance().setLimits(engine::HttpLimits{});
        ServicesTest::TearDown();
    }

    // Reuses a map that is already open, so two dialogs opened in one test share its toasts and
    // its coins label.
    RefPtr<CheckinLayer> openTasks() {
        if (!map) openMap();
        return show(CheckinLayer::getLayer(), *map);
    }
    RefPtr<EditBoxDialog> openCoupon() {
        if (!map) openMap();
        return show(EditBoxDialog::getLayer(), *map);
    }
    // False for a missing button as well as a disabled one, so expecting true also proves that the
    // button is there.
    bool checkinEnabled(CheckinLayer* d) {
        auto* b = dynamic_cast<engine::ControlButton*>(d->nodes->getChildByTag(kActionTag));
        return b && b->isEnabled();
    }
    // Sets the text directly instead of typing it, then taps the button that sends it.
    void redeem(EditBoxDialog* d, const std::string& code) {
        d->getEditBox()->setText(code);
        press(d, kActionTag);
    }
    // Back to the real service with the shipped limits.
    void useGoodService() {
        // The retry gets the full time limits, since 300 ms could cut off a good but slow answer.
        engine::HttpClient::getInstance().setLimits(engine::HttpLimits{});
        services::setWebServiceBaseUrl(goodUrl);
    }
    // 0 is the default for a missing key, which is how the tests see that no check-in was stored.
    static int storedDay() {
        return engine::SettingsStore::getInstance().getIntegerForKey(CheckinLayer::kCheckinKey, 0);
    }
    static std::string myCode() {
        return engine::SettingsStore::getInstance().getStringForKey(EditBoxDialog::kMyCodeKey, "");
    }
    static std::string text(const char* key) { return base::LocalizedString(key, ""); }
    // The failure toast may still be on the map when a retry adds its own, so retries look at the
    // last one. Empty if there is no toast.
    std::string lastToast() {
        std::vector<std::string> t = toastTexts(*map);
        return t.empty() ? "" : t.back();
    }

    std::string goodUrl;
};

// Runs each TEST_P below once per fault. The TEST_F cases further down use the plain fixture
// because they need a hang only.
class ServiceFaultCaseTest : public ServiceFaultTest, public testing::WithParamInterface<Fault> {};

TEST_P(ServiceFaultCaseTest, CheckinFailsWithItsToastPaysNothingAndARetryPaysOnce) {
    FaultyServer bad(GetParam());
    services::setWebServiceBaseUrl(bad.url());
    profile->setCoinsCount(10);
    RefPtr<CheckinLayer> tasks = openTasks();
    press(tasks.get(), kActionTag);
    waitForAnswers();
    // At least one rather than exactly one, since a redirect can bring the client back to the same
    // server.
    EXPECT_GE(bad.requests(), 1) << "the request never reached the faulty server";
    // Comparing the whole list also catches a second toast for the same failure.
    EXPECT_EQ(toastTexts(*map), std::vector<std::string>{text("checkin_network_fail")});
    EXPECT_EQ(profile->getCoinsCount(), 10);
    EXPECT_EQ(storedDay(), 0);
    EXPECT_EQ(map->lbCoins->getString(), "10");
    // The dialog has to be still open, no longer waiting and enabled again, or the retry below
    // could not press its button.
    EXPECT_EQ(tasks->getParent(), map.get());
    EXPECT_FALSE(tasks->isWaiting());
    EXPECT_TRUE(checkinEnabled(tasks.get()));

    useGoodService();
    press(tasks.get(), kActionTag);
    waitForAnswers();
    EXPECT_EQ(lastToast(), text("checkin_success"));
    // 10 coins and one reward of 25 make 35; a payment for the failed attempt as well would show
    // as 60.
    EXPECT_EQ(profile->getCoinsCount(), 35);
    // The expected day comes from the service's clock, which the harness sets to March 2014, not
    // from the machine's own date.
    EXPECT_EQ(storedDay(), online::localDayOf(serviceNow).key());
    EXPECT_EQ(map->lbCoins->getString(), "35");
}

TEST_P(ServiceFaultCaseTest, CouponFailsWithItsToastPaysNothingAndARetryPaysOnce) {
    // Must be set before the dialog opens, because this is what makes it ask for the player's own
    // code.
    services::setOnlineConfigParam("showMyCode", "1");
    // One use is enough: the failed attempt goes to the faulty server, so the real service still
    // has that use left for the retry.
    addCode("GIFT2345", 100, 1);
    FaultyServer bad(GetParam());
    services::setWebServiceBaseUrl(bad.url());
    profile->setCoinsCount(10);
    // The own code is asked for on opening.
    RefPtr<EditBoxDialog> d = openCoupon();
    waitForAnswers();
    EXPECT_EQ(toastTexts(*map), std::vector<std::string>{text("code_network_err")});
    EXPECT_EQ(d->getCodeLabel()->getString(), text("code_promote") + text("code_get_retry"));
    EXPECT_EQ(myCode(), "");
    // Redirects can make the opening request count more than once, so the redemption is checked
    // against this number instead of a fixed one.
    const int asked = bad.requests();
    EXPECT_GE(asked, 1) << "the request never reached the faulty server";

    redeem(d.get(), "GIFT2345");
    waitForAnswers();
    EXPECT_GT(bad.requests(), asked);
    EXPECT_EQ(lastToast(), text("code_network_err"));
    EXPECT_EQ(profile->getCoinsCount(), 10);
    EXPECT_EQ(d->getParent(), map.get());

    useGoodService();
    redeem(d.get(), "GIFT2345");
    waitForAnswers();
    EXPECT_EQ(lastToast(), ui::localizedWithNumber("code_success", 100));
    // 10 + 100, paid once.
    EXPECT_EQ(profile->getCoinsCount(), 110);
    EXPECT_EQ(map->lbCoins->getString(), "110");
    // A redeemed code closes the dialog, while the failure above left it on the map.
    EXPECT_EQ(d->getParent(), nullptr);
}

TEST_P(ServiceFaultCaseTest, TheOnlineConfigurationKeepsTheLocalValues) {
    // The temporary stream closes at the end of this statement, so the file is complete before
    // updateOnlineConfig() runs. Two different values would show a mix-up between the keys.
    std::ofstream(services::localOnlineConfigPath()) << R"({"showCode": "1", "showRate": "2"})";
    FaultyServer bad(GetParam());
    services::setWebServiceBaseUrl(bad.url());
    services::updateOnlineConfig();
    waitForAnswers();
    EXPECT_GE(bad.requests(), 1);
    EXPECT_EQ(services::onlineConfigValue("showCode"), "1");
    EXPECT_EQ(services::onlineConfigValue("showRate"), "2");
}

INSTANTIATE_TEST_SUITE_P(Faults, ServiceFaultCaseTest,
                         testing::Values(Fault::Hang, Fault::CloseAtOnce, Fault::HalfHeaders,
                                         Fault::ShortBody, Fault::ShortChunks, Fault::NotHttp,
                                         Fault::ChunkSizeOverflow, Fault::RedirectToItself,
                                         Fault::RedirectInCircle, Fault::RedirectToFile,
                                         Fault::HugeDeclared, Fault::HugeUndeclared, Fault::Endless,
                                         Fault::Trickle, Fault::OverlongAnswer),
                         [](const testing::TestParamInfo<Fault>& info) {
                             // GoogleTest makes this part of the test's name, so it must be unique
                             // for each fault and hold only letters, digits and underscores.
                             return servicetest::faultName(info.param);
                         });

TEST_F(ServiceFaultTest, DialogsClosedWhileTheirRequestHangsPayNothingAndAreLetGo) {
    FaultyServer hang(Fault::Hang);
    services::setWebServiceBaseUrl(hang.url());
    profile->setCoinsCount(10);

    RefPtr<CheckinLayer> tasks = openTasks();
    press(tasks.get(), kActionTag);
    press(tasks.get(), kCloseTag);
    EXPECT_EQ(tasks->getParent(), nullptr);
    EXPECT_GT(tasks->referenceCount(), 1) << "the request holds the dialog";
    waitForAnswers();
    // The one reference left is the test's own RefPtr.
    EXPECT_EQ(tasks->referenceCount(), 1) << "the request gave up and let go of the dialog";

    RefPtr<EditBoxDialog> coupon = openCoupon();
    redeem(coupon.get(), "GIFT2345");
    press(coupon.get(), kCloseTag);
    EXPECT_EQ(coupon->getParent(), nullptr);
    waitForAnswers();
    EXPECT_EQ(coupon->referenceCount(), 1);

    // One check-in and one redemption. The coupon dialog does not ask for the own code here,
    // because showMyCode is not set.
    EXPECT_EQ(hang.requests(), 2);
    EXPECT_EQ(profile->getCoinsCount(), 10);
    EXPECT_EQ(storedDay(), 0);
    // The same failure shows a toast in an open dialog, but a closed one must stay silent.
    EXPECT_TRUE(toastTexts(*map).empty());
}

TEST_F(ServiceFaultTest, ASceneLeftWhileItsDialogWaitsIsFreedAndNothingIsPaid) {
    FaultyServer hang(Fault::Hang);
    services::setWebServiceBaseUrl(hang.url());
    profile->setCoinsCount(10);
    services::setOnlineConfigParam("showMyCode", "1");
    RefPtr<CheckinLayer> tasks = openTasks();
    press(tasks.get(), kActionTag);
    // The returned RefPtr is dropped at once, so the test does not keep this dialog alive.
    openCoupon();  // asks for the own code
    tasks = nullptr;
    // Another screen: the map and its dialogs lose their last holders but the requests.
    engine::Director::getInstance().replaceScene(engine::Scene::create());
    // The test's own reference has to go too, or the map would outlive its scene. The checks below
    // therefore read only the profile and the settings.
    map = nullptr;
    driver->step();
    waitForAnswers();
    EXPECT_EQ(hang.requests(), 2);
    EXPECT_EQ(profile->getCoinsCount(), 10);
    EXPECT_EQ(storedDay(), 0);
    EXPECT_EQ(myCode(), "");
}

TEST_F(ServiceFaultTest, QuittingWhileARequestHangsEndsItAsAFailure) {
    FaultyServer hang(Fault::Hang);
    services::setWebServiceBaseUrl(hang.url());
    // Without the quit the request would wait an hour.
    engine::HttpLimits slow;
    // 3,600,000 ms is one hour, so only the shutdown can end this request in time.
    slow.totalTimeoutMs = 3'600'000;
    engine::HttpClient::getInstance().setLimits(slow);
    profile->setCoinsCount(10);
    RefPtr<CheckinLayer> tasks = openTasks();
    press(tasks.get(), kActionTag);
    // Waits up to about 10 s for the server to see the request, so that the shutdown meets one
    // already under way and not one still unsent.
    for (int i = 0; i < 10'000 && hang.requests() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(hang.requests(), 1);

    engine::HttpClient::getInstance().shutdown();
    // Gives the dialog a frame to handle the failure before its button is checked. TearDown()
    // calls shutdown() again later, so a second call has to be harmless.
    driver->step();
    EXPECT_EQ(engine::HttpClient::getInstance().pendingRequests(), 0u);
    EXPECT_EQ(profile->getCoinsCount(), 10);
    EXPECT_EQ(storedDay(), 0);
    EXPECT_TRUE(checkinEnabled(tasks.get()));
}

}  // namespace
