// The coupon dialog against the real web service on a loopback port: the length check, the
// player's own code (fetched once, kept, refused in any letter case), redemptions that pay once,
// codes with URL characters, and answers that must not pay.

#include <gtest/gtest.h>
#include <httplib.h>

#include "base/localized_string.h"
#include "engine/io/http_client.h"
#include "engine/io/settings_store.h"
#include "inputs.h"
#include "online/edit_box_dialog.h"
#include "services/device_identity.h"
#include "services/online_config.h"
#include "services/web_service.h"
#include "services_harness.h"
#include "ui/screen_layer.h"

namespace {

using engine::RefPtr;
using online::EditBoxDialog;

// Each test opens the dialog over the level map, types a code, presses redeem, waits for the
// answers and then reads what they changed: coins, the newest toast, the label of the player's own
// code, and whether the dialog still has the map as parent. Requests go to the harness's service
// unless a test calls serveStub, which points the client at a server with one fixed answer. The
// stub and its thread belong to the fixture, so an assertion that ends a test early still has them
// stopped in TearDown.
class CouponDialogTest : public servicetest::ServicesTest {
protected:
    void TearDown() override {
        // The stop must come before the join, because the thread sits in listen_after_bind until
        // the server is stopped. A thread still joinable at its destruction would end the whole
        // test program.
        if (stub) stub->stop();
        if (stubThread.joinable()) stubThread.join();
        ServicesTest::TearDown();
    }

    RefPtr<EditBoxDialog> openCoupon() {
        // The map is opened once and kept, so a test can close the dialog and open another over
        // the same map.
        if (!map) openMap();
        return show(EditBoxDialog::getLayer(), *map);
    }
    // Types the code and presses redeem; true when a request went out.
    bool redeem(EditBoxDialog* d, const std::string& code) {
        d->getEditBox()->setText(code);
        press(d, 1);
        // This counts every pending request, not just the redemption. Where opening the dialog
        // also asks for the own code, that answer must be in before this is called, or the result
        // is true for the wrong reason.
        return engine::HttpClient::getInstance().pendingRequests() > 0;
    }
    static std::string text(const char* key) { return base::LocalizedString(key, ""); }
    static std::string myCode() {
        return engine::SettingsStore::getInstance().getStringForKey(EditBoxDialog::kMyCodeKey, "");
    }
    std::string lastToast() {
        std::vector<std::string> t = toastTexts(*map);
        return t.empty() ? "" : t.back();
    }

    // A stand-in service answering every coupon request with `body`.
    void serveStub(std::string body) {
        // An earlier stub must be stopped and its thread joined by now: assigning to a joinable
        // std::thread terminates the program.
        stub = std::make_unique<httplib::Server>();
        // One request per connection, so no idle kept-alive connection delays the stop and join.
        stub->set_keep_alive_max_count(1);
        // The body is captured by value because the handler runs on the server's thread after
        // serveStub has returned.
        stub->Get("/coupon.php", [body](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "text/plain");
        });
        // Binding here, before the thread starts, makes the port known at once and lets early
        // connections queue until the thread accepts them.
        int stubPort = stub->bind_to_any_port("127.0.0.1");
        ASSERT_GT(stubPort, 0);
        stubThread = std::thread([this] { stub->listen_after_bind(); });
        services::setWebServiceBaseUrl("http://127.0.0.1:" + std::to_string(stubPort));
    }

    std::unique_ptr<httplib::Server> stub;
    std::thread stubThread;
};

TEST_F(CouponDialogTest, OnlyEightCharacterCodesAreSent) {
    RefPtr<EditBoxDialog> d = openCoupon();
    ASSERT_TRUE(d->getEditBox());
    EXPECT_EQ(d->getEditBox()->getMaxLength(), 8);
    // The box holds at most eight characters, so only codes that are too short are tried: none and
    // seven.
    for (const char* code : {"", "ABCD234"}) {
        EXPECT_FALSE(redeem(d.get(), code)) << code;
        EXPECT_EQ(lastToast(), text("code_length_invalid"));
    }
    // Eight characters pass the length check, so this refusal comes from the service, which knows
    // no such code.
    EXPECT_TRUE(redeem(d.get(), "ZZZZ9999"));
    waitForAnswers();
    EXPECT_EQ(lastToast(), text("code_invalid"));
    EXPECT_EQ(d->getParent(), map.get());
}

TEST_F(CouponDialogTest, AnAwardOfAHundredPaysOnceAndClosesTheDialog) {
    addCode("GIFT2345", 100, 1);
    profile->setCoinsCount(5);
    RefPtr<EditBoxDialog> d = openCoupon();
    EXPECT_TRUE(redeem(d.get(), "GIFT2345"));
    waitForAnswers();
    EXPECT_EQ(profile->getCoinsCount(), 105);
    EXPECT_EQ(lastToast(), ui::localizedWithNumber("code_success", 100));
    // The RefPtr keeps the dialog alive after it has left the map, so its parent can still be
    // read.
    EXPECT_EQ(d->getParent(), nullptr);
    EXPECT_EQ(map->lbCoins->getString(), "105");
    // Its only use is spent.
    d = openCoupon();
    EXPECT_TRUE(redeem(d.get(), "gift2345"));
    waitForAnswers();
    EXPECT_EQ(lastToast(), text("code_invalid"));
    EXPECT_EQ(profile->getCoinsCount(), 105);
}

TEST_F(CouponDialogTest, ADeviceRedeemsACodeOnceUnderAnIdentityItKeeps) {
    // With ten uses, the second refusal below cannot come from the code being used up.
    addCode("MANY2345", 20, 10);
    profile->setCoinsCount(0);
    RefPtr<EditBoxDialog> d = openCoupon();
    EXPECT_TRUE(redeem(d.get(), "MANY2345"));
    waitForAnswers();
    EXPECT_EQ(profile->getCoinsCount(), 20);
    std::string device =
        engine::SettingsStore::getInstance().getStringForKey(services::kDeviceIdKey, "");
    ASSERT_EQ(device.size(), 32u);
    d = openCoupon();
    EXPECT_TRUE(redeem(d.get(), "MANY2345"));
    waitForAnswers();
    EXPECT_EQ(lastToast(), text("code_invalid"));
    EXPECT_EQ(profile->getCoinsCount(), 20);
    EXPECT_EQ(engine::SettingsStore::getInstance().getStringForKey(services::kDeviceIdKey, ""),
              device);
    // The uses left are another device's to take.
    EXPECT_EQ(
        storage->redeem(service::kGameApp, "MANY2345", "another-device-0001", serviceNow).outcome,
        service::Redemption::Outcome::Redeemed);
}

TEST_F(CouponDialogTest, ASecondPressWhileTheFirstIsOnItsWaySpendsNoSecondUse) {
    addCode("TWICE234", 30, 2);
    profile->setCoinsCount(0);
    RefPtr<EditBoxDialog> d = openCoupon();
    d->getEditBox()->setText("TWICE234");
    // Held before the first press, so that its request is still unanswered when the second press
    // comes.
    holdAnswers = true;
    press(d.get(), 1);
    press(d.get(), 1);
    EXPECT_EQ(engine::HttpClient::getInstance().pendingRequests(), 1u);
    holdAnswers = false;
    waitForAnswers();
    EXPECT_EQ(profile->getCoinsCount(), 30);
}

TEST_F(CouponDialogTest, ACodeWithUrlCharactersArrivesUnchanged) {
    addCode("A&B=C%D+", 40, 1);
    profile->setCoinsCount(0);
    RefPtr<EditBoxDialog> d = openCoupon();
    // Unescaped in a query string, '&' would end the value after "a" and '+' would be read as a
    // space. The lower case must also still match the stored code.
    EXPECT_TRUE(redeem(d.get(), "a&b=c%d+"));
    waitForAnswers();
    EXPECT_EQ(profile->getCoinsCount(), 40);
}

TEST_F(CouponDialogTest, TheOwnCodeIsFetchedOnceKeptAndNeverRedeemedHere) {
    services::setOnlineConfigParam("showMyCode", "1");
    // Opening the dialog sends the request, so the answer has to be held beforehand for the
    // loading text to be seen.
    holdAnswers = true;
    RefPtr<EditBoxDialog> d = openCoupon();
    EXPECT_EQ(d->getCodeLabel()->getString(), text("code_promote") + text("code_get_loading"));
    holdAnswers = false;
    waitForAnswers();
    std::string mine = myCode();
    ASSERT_EQ(mine.size(), 8u);
    for (char c : mine) EXPECT_NE(service::kCodeAlphabet.find(c), std::string_view::npos) << mine;
    EXPECT_EQ(d->getCodeLabel()->getString(), text("code_promote") + mine);

    std::string lower = mine;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // False here means the dialog refused the code itself, without asking the service.
    EXPECT_FALSE(redeem(d.get(), lower));
    EXPECT_EQ(lastToast(), text("code_not_use_self"));
    d->close();

    // Reopened: the code comes from the settings store, without a request.
    d = openCoupon();
    EXPECT_EQ(engine::HttpClient::getInstance().pendingRequests(), 0u);
    EXPECT_EQ(d->getCodeLabel()->getString(), text("code_promote") + mine);

    // The service made it for this device: it pays a friend's device, never this one.
    std::string device =
        engine::SettingsStore::getInstance().getStringForKey(services::kDeviceIdKey, "");
    // Asked of the storage directly, since the dialog would not send this code. This device goes
    // first: after the friend's redemption, a refusal could just mean a spent use.
    EXPECT_EQ(storage->redeem(service::kGameApp, mine, device, serviceNow).outcome,
              service::Redemption::Outcome::NotValid);
    EXPECT_EQ(storage->redeem(service::kGameApp, mine, "a-friends-device-01", serviceNow).outcome,
              service::Redemption::Outcome::Redeemed);
}

TEST_F(CouponDialogTest, WithoutTheSwitchNoOwnCodeIsAskedFor) {
    // Of the values tried in these tests, just "1" turns the own code on; other numbers and words
    // leave the label empty.
    for (const char* value : {"", "0", "2", "yes"}) {
        services::setOnlineConfigParam("showMyCode", value);
        RefPtr<EditBoxDialog> d = openCoupon();
        EXPECT_EQ(engine::HttpClient::getInstance().pendingRequests(), 0u) << value;
        EXPECT_EQ(d->getCodeLabel()->getString(), "") << value;
        d->close();
    }
}

TEST_F(CouponDialogTest, NetworkFailuresPayNothingAndTheOwnCodeCanBeAskedAgain) {
    goOffline();
    services::setOnlineConfigParam("showMyCode", "1");
    profile->setCoinsCount(7);
    RefPtr<EditBoxDialog> d = openCoupon();
    // The failed fetch has to finish first, so that the pending request seen by redeem below is
    // the redemption.
    waitForAnswers();
    EXPECT_EQ(lastToast(), text("code_network_err"));
    EXPECT_EQ(d->getCodeLabel()->getString(), text("code_promote") + text("code_get_retry"));
    EXPECT_EQ(myCode(), "");
    EXPECT_TRUE(redeem(d.get(), "GIFT2345"));
    waitForAnswers();
    EXPECT_EQ(lastToast(), text("code_network_err"));
    EXPECT_EQ(profile->getCoinsCount(), 7);
    EXPECT_EQ(d->getParent(), map.get());

    // Back online, a tap on the label asks again.
    services::setWebServiceBaseUrl("http://127.0.0.1:" + std::to_string(port));
    engine::LabelTTF* label = d->getCodeLabel();
    engine::Size size = label->getContentSize();
    // The middle of the label, converted from its own coordinates to the world coordinates the tap
    // takes.
    driver->tap(label->convertToWorldSpace({size.width / 2, size.height / 2}));
    EXPECT_EQ(d->getCodeLabel()->getString(), text("code_promote") + text("code_get_loading"));
    waitForAnswers();
    ASSERT_EQ(myCode().size(), 8u);
    EXPECT_EQ(d->getCodeLabel()->getString(), text("code_promote") + myCode());
}

TEST_F(CouponDialogTest, OddAnswersNeverTakeCoinsOrStoreAnOwnCode) {
    // The same body answers both the own-code request and the redemption. Coins start at 10, so
    // "25 coins" gives 10 + 25 = 35 from its leading number, while "-50" leaves 10. An empty
    // redeemToast means that neither the toast nor the open dialog is checked.
    struct Case {
        const char* body;
        int coinsAfter;
        std::string label;
        std::string redeemToast;
    };
    // A redeem answer that is no number is not the service's: a network failure, tried again.
    const Case cases[] = {
        {"abc", 10, text("code_get_fail"), text("code_network_err")},
        {"<html>", 10, text("code_get_fail"), text("code_network_err")},
        {"", 10, text("code_get_fail"), text("code_network_err")},  // and no own code available
        {"-50", 10, text("code_get_fail"), ""},  // an award below nothing pays nothing
        {"25 coins", 35, text("code_get_fail"), ""},
    };
    services::setOnlineConfigParam("showMyCode", "1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        serveStub(c.body);
        profile->setCoinsCount(10);
        RefPtr<EditBoxDialog> d = openCoupon();
        waitForAnswers();
        EXPECT_EQ(d->getCodeLabel()->getString(), text("code_promote") + c.label);
        // Nothing was stored, so the next case's dialog asks for the own code again.
        EXPECT_EQ(myCode(), "");
        EXPECT_TRUE(redeem(d.get(), "GIFT2345"));
        waitForAnswers();
        EXPECT_EQ(profile->getCoinsCount(), c.coinsAfter);
        if (!c.redeemToast.empty()) {
            EXPECT_EQ(lastToast(), c.redeemToast);
            EXPECT_EQ(d->getParent(), map.get());  // still open for another try
        }
        d->close();
        // Stopped and joined in each round, because the next serveStub replaces both the server
        // and the thread.
        stub->stop();
        stubThread.join();
    }
}

}  // namespace
