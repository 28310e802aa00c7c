#pragma once
// Shared by the tests of the coin, lives, check-in and coupon dialogs: the real level map (or
// level scene) headless, the real game web service on a loopback port with a clock the test
// sets, the libcurl HTTP client pointed at it, and helpers to press buttons, wait for answers
// and read toasts.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "play_fixture.h"
#include "screens/level_layer.h"
#include "service.h"
#include "storage.h"
#include "ui/dialog_layer.h"

namespace servicetest {

class ServicesTest : public playtest::PlayTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The level map, running; the current level picks its page.
    screens::LevelLayer* openMap();
    // Adds a dialog to `parent` as the screens do and lets it enter. The caller keeps it: a
    // dialog that closes is gone from the scene, not from the test.
    template <class D>
    engine::RefPtr<D> show(engine::RefPtr<D> dialog, engine::Node& parent, int z = 50) {
        EXPECT_TRUE(dialog);
        if (!dialog) return {};
        parent.addChild(dialog, z);
        driver->step();
        return dialog;
    }
    // Taps the centre of the dialog's button with that tag.
    void press(ui::DialogLayer* dialog, int tag);
    // Runs frames until every HTTP request sent has been answered and handled (at most 20 s
    // of real time).
    void waitForAnswers();
    // Texts of the toasts now on `parent`.
    static std::vector<std::string> toastTexts(engine::Node& parent);
    // The dialogs directly on `parent`, bottom first, by registered name.
    static std::vector<std::string> dialogsOn(engine::Node& parent);

    // Points the game at a port nothing listens on.
    void goOffline();
    // Adds a promotional code to the service.
    void addCode(const std::string& code, int coins, int uses);

    std::unique_ptr<service::Storage> storage;
    std::unique_ptr<service::Service> web;
    std::thread serving;
    int port = -1;
    // The service's clock, seconds since the epoch.
    std::atomic<int64_t> serviceNow{1'394'020'800};  // 5 March 2014, noon UTC
    // While set, the service holds every answer that reads its clock (at most 10 s), so a test
    // can act before the answer arrives.
    std::atomic<bool> holdAnswers{false};
    engine::RefPtr<screens::LevelLayer> map;
    data::GameData* profile = nullptr;
};

}  // namespace servicetest
