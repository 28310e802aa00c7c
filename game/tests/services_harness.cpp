/*
 * Runs the real web service on its own thread inside the test process and points the game's HTTP
 * client at it over loopback. The test's thread plays the game: it opens the map, taps buttons and
 * steps frames until the answers have been handled. The two sides share the storage, the clock
 * value and the hold flag. SetUp starts the service before it sets the client's address, and
 * TearDown takes things apart in the opposite direction, client first.
 */
#include "services_harness.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "engine/base/task_queue.h"
#include "engine/io/curl/curl_http_backend.h"
#include "engine/io/http_client.h"
#include "engine/io/settings_store.h"
#include "engine/scene/director.h"
#include "engine/text/label_ttf.h"
#include "inputs.h"
#include "screens/pending_dialogs.h"
#include "screens/screen_flow.h"
#include "services/online_config.h"
#include "services/web_service.h"
#include "ui/toast.h"

namespace servicetest {

void ServicesTest::SetUp() {
    frameSize = {640, 960};
    PlayTest::SetUp();
    screens::installScreenFlow();
    screens::clearPendingDialogRequests();
    services::clearOnlineConfig();
    profile = data::GameData::getInstance();
    profile->setGuideLevel(999);

    std::string error;
    storage = service::openSqliteStorage((dataDir / "service.db").string(), error);
    ASSERT_TRUE(storage) << error;
    service::ServiceOptions options;
    // Port 0 lets the system pick a free port. bind() returns the real one, which the base URL
    // below needs.
    options.port = 0;
    // The wait blocks the service and not the test's thread, which is why serviceNow and
    // holdAnswers are atomic. After 10,000 sleeps of 1 ms the answer goes out even if the flag is
    // still set.
    options.clock = [this] {
        for (int i = 0; i < 10'000 && holdAnswers; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return serviceNow.load();
    };
    options.log = [](const std::string&) {};
    // Every request of these tests comes from one loopback address.
    options.addressPerMinute = 0;
    web = std::make_unique<service::Service>(*storage, options);
    port = web->bind();
    ASSERT_GT(port, 0);
    serving = std::thread([this] { web->run(); });

    engine::HttpClient::getInstance().setBackend(std::make_unique<engine::CurlHttpBackend>());
    services::setWebServiceBaseUrl("http://127.0.0.1:" + std::to_string(port));
}

void ServicesTest::TearDown() {
    // The client stops first and its queued callbacks run while the map still exists. The
    // service's thread must be joined before web is destroyed, and web goes before the storage it
    // was built on. The checks on web and serving cover a SetUp() that stopped early at a failed
    // assertion.
    engine::HttpClient::getInstance().shutdown();
    engine::mainThreadQueue().drain();
    if (web) web->stop();
    if (serving.joinable()) serving.join();
    web.reset();
    storage.reset();
    map = nullptr;
    services::clearOnlineConfig();
    screens::uninstallScreenFlow();
    PlayTest::TearDown();
}

screens::LevelLayer* ServicesTest::openMap() {
    engine::RefPtr<engine::Scene> s = screens::LevelLayer::scene();
    map = nullptr;
    for (auto& c : s->getChildren())
        if (auto* m = dynamic_cast<screens::LevelLayer*>(c.get()))
            map = engine::RefPtr<screens::LevelLayer>(m);
    engine::Director::getInstance().replaceScene(s);
    driver->step();
    EXPECT_TRUE(map) << "LevelLayer.ui gave no map";
    return map.get();
}

// Hidden buttons are skipped, so a visible one with the same tag is still found. The centre is
// taken in the button's own space, then converted: a 100 x 40 button is tapped at its (50, 20). A
// missing tag fails the test but returns to the caller.
void ServicesTest::press(ui::DialogLayer* dialog, int tag) {
    ASSERT_TRUE(dialog);
    for (auto& b : dialog->getButtons()) {
        if (b->getTag() == tag && b->isVisible()) {
            engine::Size s = b->getContentSize();
            driver->tap(b->convertToWorldSpace({s.width / 2, s.height / 2}));
            return;
        }
    }
    ADD_FAILURE() << "no button with tag " << tag;
}

void ServicesTest::waitForAnswers() {
    using namespace std::chrono_literals;
    auto& client = engine::HttpClient::getInstance();
    // Each round also runs a frame, so 10,000 sleeps of 2 ms make 20 s plus the time of the
    // frames.
    for (int i = 0; i < 10'000 && client.pendingRequests() > 0; ++i) {
        std::this_thread::sleep_for(2ms);
        driver->step();
    }
    ASSERT_EQ(client.pendingRequests(), 0u) << "no answer within 20 s";
}

std::vector<std::string> ServicesTest::toastTexts(engine::Node& parent) {
    std::vector<std::string> texts;
    for (auto& c : parent.getChildren()) {
        if (c->getName() != ui::kToastName) continue;
        for (auto& part : c->getChildren())
            if (auto* label = dynamic_cast<engine::LabelTTF*>(part.get()))
                texts.push_back(label->getString());
    }
    return texts;
}

std::vector<std::string> ServicesTest::dialogsOn(engine::Node& parent) {
    std::vector<std::string> names;
    for (auto& c : parent.getChildren())
        if (auto* d = dynamic_cast<ui::DialogLayer*>(c.get())) names.push_back(d->registeredName());
    return names;
}

// Binds to port 0 to be given a free port, reads its number back and closes the socket, so that
// connecting there is refused.
void ServicesTest::goOffline() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    services::setWebServiceBaseUrl("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)));
}

// Writes straight to the storage, so it adds nothing to the client's pending requests.
void ServicesTest::addCode(const std::string& code, int coins, int uses) {
    service::Coupon c;
    c.app = service::kGameApp;
    c.code = service::canonicalCode(code);
    c.coins = coins;
    c.maxUses = uses;
    ASSERT_EQ(storage->insertCoupon(c), service::InsertOutcome::Inserted);
}

}  // namespace servicetest
