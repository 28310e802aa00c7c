// The host bridge: the entry points' effects wait for the main thread, recommended apps pay once
// per key, share results reach the listeners safely (also when they leave while being told), the
// win dialog's share reward through the host's path, the desktop host's answer to a share, the
// online configuration from the local file and the web service, and text across the JNI.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "data/game_data.h"
#include "engine/base/task_queue.h"
#include "engine/io/http_client.h"
#include "engine/io/settings_store.h"
#include "engine/scene/director.h"
#include "scene_harness.h"
#include "screens/game_win_layer.h"
#include "services/analytics.h"
#include "services/host_messages.h"
#include "services/online_config.h"
#include "services/share_callback.h"
#include "shell/desktop_host.h"
#include "shell/game_application.h"
#include "shell/host_entry.h"
#ifdef BRISK_HAS_JNI_TEXT
#include "shell/jni/jni_text.h"
#endif

namespace {

using json = nlohmann::json;

// These tests call the bridge's entry points from short-lived threads and look at the outcome only
// once the main queue has been drained. Coin effects are checked twice, in the profile's balance,
// which starts at 50, and in the reward calls read back from the analytics event log. Listeners
// added by the tests write into a shared log whose exact order is compared. The later tests put a
// substitute at one edge of the bridge, such as a message sink or an HTTP backend, and clear it
// when they are done.
class HostBridgeTest : public scenetest::SceneTest {
protected:
    // Reads the whole event log afresh on each call, one JSON object per line, and keeps the
    // argument arrays of the reward calls in the order they were written. A log that does not
    // exist yet gives an empty list; a line that is not JSON throws and fails the test.
    static std::vector<json> rewards() {
        std::vector<json> out;
        std::ifstream in(services::analytics::eventLogPath());
        for (std::string line; std::getline(in, line);) {
            json j = json::parse(line);
            if (j["call"] == "GAVirtualCurrency::onReward") out.push_back(j["args"]);
        }
        return out;
    }
    // Runs `fn` on a thread of its own, as the host calls the entry points.
    static void onHostThread(const std::function<void()>& fn) { std::thread(fn).join(); }
    // Lets a test choose the moment at which queued effects land, so that a check placed before it
    // sees the state still untouched.
    static void drainMainQueue() { engine::mainThreadQueue().drain(); }
};

TEST_F(HostBridgeTest, HostCoinsWaitForTheMainThreadAndArriveInFull) {
    data::GameData* profile = data::GameData::getInstance();
    onHostThread([] { shell::hostAddCoins(7); });
    // The host's thread has already been joined, so a balance of 50 here means the coins were
    // queued, not that they are merely late.
    EXPECT_EQ(profile->getCoinsCount(), 50) << "the host's thread changed the profile";
    drainMainQueue();
    EXPECT_EQ(profile->getCoinsCount(), 57);
    EXPECT_EQ(rewards(), std::vector<json>{json::array({7, "积分墙"})});

    // Four host threads at once while the main thread drains: nothing lost or doubled.
    std::vector<std::thread> hosts;
    for (int t = 0; t < 4; ++t)
        hosts.emplace_back([] {
            for (int i = 0; i < 50; ++i) shell::hostAddCoins(1);
        });
    // These drains overlap the four producers to provoke contention; how many tasks each one meets
    // is left to chance.
    for (int i = 0; i < 100; ++i) drainMainQueue();
    for (auto& h : hosts) h.join();
    // Tasks queued after the last overlapping drain are still waiting, so one more is needed after
    // the joins. Then 57 + 4 * 50 * 1 = 257.
    drainMainQueue();
    EXPECT_EQ(profile->getCoinsCount(), 257);
}

TEST_F(HostBridgeTest, ARecommendedAppPaysOncePerKey) {
    onHostThread([] {
        shell::hostAwardApkCoins("org.example.one", 20);
        shell::hostAwardApkCoins("org.example.one", 20);
        shell::hostAwardApkCoins("org.example.two", 5);
        shell::hostAwardApkCoins("", 9);                    // no key: refused
        shell::hostAwardApkCoins("org.example.three", -4);  // a negative award: refused
    });
    EXPECT_EQ(data::GameData::getInstance()->getCoinsCount(), 50);
    drainMainQueue();
    // 50 + 20 + 5 = 75: the repeated key and the two refused awards add nothing.
    EXPECT_EQ(data::GameData::getInstance()->getCoinsCount(), 75);
    EXPECT_TRUE(engine::SettingsStore::getInstance().getBoolForKey("org.example.one", false));
    // The app's key is itself the name of the stored flag, and a refused award must not set it.
    EXPECT_FALSE(engine::SettingsStore::getInstance().getBoolForKey("org.example.three", false));
    EXPECT_EQ(rewards(),
              (std::vector<json>{json::array({20, "下载推荐"}), json::array({5, "下载推荐"})}));
    // Also after a restart of the game: the flag is in the store.
    shell::hostAwardApkCoins("org.example.one", 20);
    // A wrong second payment would still sit in the queue, so the balance means something only
    // after this drain.
    drainMainQueue();
    EXPECT_EQ(data::GameData::getInstance()->getCoinsCount(), 75);
}

// A listener that may take itself or another one off the list while it is told.
struct Listener : services::ShareCallback {
    // Joins the list on construction, so declaration order is the order of being told. The log is
    // held by reference and must outlive the listener.
    explicit Listener(std::vector<std::string>& log, std::string name)
        : log(log), name(std::move(name)) {
        services::addShareCallback(this);
    }
    // Runs also for a listener that was taken off earlier, so removal has to accept one that is no
    // longer in the list.
    ~Listener() override { services::removeShareCallback(this); }
    void onUmShared(int err, const char* des) override {
        // The suffix appears only off the main thread, so an exact comparison of the entries
        // checks the thread as well as the content.
        log.push_back(name + ":" + std::to_string(err) + ":" + des +
                      (engine::mainThreadQueue().isMainThread() ? "" : ":off-main"));
        // Happens inside the notification, after the entry is written, so the list changes while
        // it is being walked.
        if (removes) services::removeShareCallback(removes);
    }
    std::vector<std::string>& log;
    std::string name;
    // Stays set after use, so each later notification asks for the same removal again; null leaves
    // the list alone.
    services::ShareCallback* removes = nullptr;
};

TEST_F(HostBridgeTest, ShareResultsReachTheListenersInOrderOnTheMainThread) {
    std::vector<std::string> log;
    Listener a(log, "a"), b(log, "b"), c(log, "c"), d(log, "d");
    a.removes = &a;  // leaves while it is told
    b.removes = &c;  // takes a later one off: c is not told
    onHostThread([] { shell::hostShareComplete(1, 200, "分享 \"ok\" \\"); });
    EXPECT_TRUE(log.empty());
    drainMainQueue();
    // With a leaving during its own call and b removing c, d must still be told exactly once:
    // neither removal may skip or repeat a neighbour.
    EXPECT_EQ(log, (std::vector<std::string>{"a:200:分享 \"ok\" \\", "b:200:分享 \"ok\" \\",
                                             "d:200:分享 \"ok\" \\"}));
    log.clear();
    b.removes = nullptr;
    // Called straight on the main thread, so the listeners are told before it returns and no drain
    // is needed. Only b and d are still in the list.
    services::notifyShareCallbacks(500, "x");
    EXPECT_EQ(log, (std::vector<std::string>{"b:500:x", "d:500:x"}));
}

TEST_F(HostBridgeTest, TheWinDialogRewardsACompletedShareOnceThroughTheHostsPath) {
    data::GameData* profile = data::GameData::getInstance();
    profile->setCurrentLevel(3);
    // The reference keeps the dialog alive until the drain, so that it is there to receive the
    // results.
    engine::RefPtr<screens::GameWinLayer> win = screens::GameWinLayer::getLayer(10);
    ASSERT_TRUE(win);
    onHostThread([] {
        shell::hostShareComplete(1, 404, "failed");
        shell::hostShareComplete(1, 200, "ok");
        shell::hostShareComplete(1, 200, "ok");
    });
    EXPECT_EQ(profile->getCoinsCount(), 50);
    drainMainQueue();
    // The failed share pays nothing, the first completed one pays 3 and marks the level as shared,
    // and the second finds it already rewarded: 50 + 3 = 53.
    EXPECT_EQ(profile->getCoinsCount(), 53);
    EXPECT_TRUE(profile->isLevelShared(3));
    EXPECT_EQ(rewards(), std::vector<json>{json::array({3, "关卡分享"})});
}

TEST_F(HostBridgeTest, TheDesktopHostAnswersAShareWithACompletedOneAfterADelay) {
    std::vector<std::string> log;
    Listener listener(log, "win");
    shell::installDesktopHost();
    services::SendMessageWithParams(
        "startShare", {{"to_be_called", "onShared"}, {"content", "c"}, {"imagePath", ""}});
    // Another message type sent alongside the share; it must not add an answer to the log.
    services::SendMessageWithParams("startAlarm", {{"delaySeconds", "1500"}});
    driver->advance(shell::kDesktopShareDelay / 2);
    EXPECT_TRUE(log.empty());
    // Half a delay plus a whole one makes 1.5 delays, past the moment the answer is due.
    driver->advance(shell::kDesktopShareDelay);
    shell::uninstallDesktopHost();
    EXPECT_EQ(log, std::vector<std::string>{"win:200:desktop share"});
}

TEST_F(HostBridgeTest, MessagesAreTheBridgesJsonWithTextIntact) {
    std::vector<json> got;
    services::setHostMessageSink(
        [&got](const std::string& text) { got.push_back(json::parse(text)); });
    // Quotes, backslashes, a line break, and characters of three and four UTF-8 bytes: what a
    // careless JSON encoder would break.
    std::string content = "He said \"hi\" \\ C:\\x 中文 😀\nline";
    services::SendMessageWithParams(
        "startShare", {{"to_be_called", "onShared"}, {"content", content}, {"imagePath", ""}});
    services::SendMessageWithParams("startFeedback", {});
    // The sink writes to a local vector by reference, so it is taken off before that vector goes
    // away.
    services::setHostMessageSink({});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0],
              json({{"calling_method_name", "startShare"},
                    {"calling_method_params",
                     {{"to_be_called", "onShared"}, {"content", content}, {"imagePath", ""}}}}));
    // Empty parameters arrive as JSON null, not as an empty object.
    EXPECT_EQ(got[1],
              json({{"calling_method_name", "startFeedback"}, {"calling_method_params", nullptr}}));
}

// Answers every request from a table of URL endings (others: no network) and records the URLs.
class TableBackend : public engine::HttpBackend {
public:
    explicit TableBackend(std::map<std::string, engine::HttpResponse> answers)
        : answers_(std::move(answers)) {}
    // Calls `done` before returning, with the first entry in map order whose key ends the path, or
    // else with a no-network error.
    void perform(const engine::HttpRequest& request, const engine::HttpLimits&,
                 Completion done) override {
        urls.push_back(request.url);
        // Matched by path; the query holds the device.
        std::string path = request.url.substr(0, request.url.find('?'));
        // A URL without a query is kept whole, because substr accepts npos. The length check comes
        // first so that the subtraction cannot wrap below zero.
        for (auto& [ending, response] : answers_)
            if (path.size() >= ending.size() &&
                path.compare(path.size() - ending.size(), ending.size(), ending) == 0)
                return done(response);
        engine::HttpResponse none;
        none.error = engine::kHttpErrorNoNetwork;
        done(none);
    }
    std::vector<std::string> urls;

private:
    std::map<std::string, engine::HttpResponse> answers_;
};

TEST_F(HostBridgeTest, OnlineConfigurationFromTheLocalFileThenTheService) {
    std::ofstream(services::localOnlineConfigPath())
        << R"({"showRate": "2", "showCode": "1", "count": 3, "nested": {"x": 1}})";
    struct Case {
        const char* name;
        bool reachable;
        long status;
        const char* body;
        std::map<std::string, std::string> expected;
    };
    // What the local file should read as: the number 3 becomes the text "3", and the nested object
    // becomes an empty string.
    std::map<std::string, std::string> local = {
        {"showRate", "2"}, {"showCode", "1"}, {"count", "3"}, {"nested", ""}};
    for (const Case& c :
         {Case{"offline", false, 0, "", local}, Case{"service error", true, 503, "", local},
          Case{"not an object", true, 200, "[1,2]", local},
          Case{"served",
               true,
               200,
               R"({"showRate":"0","showMyCode":"1"})",
               {{"showRate", "0"}, {"showMyCode", "1"}, {"showCode", ""}}}}) {
        SCOPED_TRACE(c.name);
        // Keeps the values of one case from satisfying the next.
        services::clearOnlineConfig();
        std::map<std::string, engine::HttpResponse> answers;
        // When unreachable, the table stays empty and the backend reports no network.
        if (c.reachable) {
            engine::HttpResponse r;
            r.succeeded = true;
            r.status = c.status;
            r.body = c.body;
            answers["/config.json"] = r;
        }
        auto backend = std::make_unique<TableBackend>(answers);
        // Taken before ownership moves to the client; it stays valid until the backend is replaced
        // at the end of the loop.
        TableBackend* seen = backend.get();
        engine::HttpClient::getInstance().setBackend(std::move(backend));
        services::analytics::g_pAnalytics->callFuncWithParam("updateOnlineConfig");
        // Several drains leave room for a task that queues another one.
        for (int i = 0; i < 3; ++i) drainMainQueue();
        ASSERT_EQ(seen->urls.size(), 1u);
        EXPECT_NE(seen->urls[0].find("/config.json"), std::string::npos);
        // In the served case showCode must read as empty although the local file has it: the
        // service's answer replaces the local values instead of merging with them.
        for (auto& [key, value] : c.expected)
            EXPECT_EQ(services::getConfigParams(key), value) << key;
        EXPECT_EQ(services::getConfigParams("neverSet"), "");
        engine::HttpClient::getInstance().setBackend(nullptr);
    }
}

#ifdef BRISK_HAS_JNI_TEXT
TEST(JniText, Utf8AndUtf16RoundTripAndBadBytesBecomeReplacementCharacters) {
    // The text with a NUL inside is built with an explicit length, as a plain C string would end
    // at that character.
    for (std::string text : {std::string("plain"), std::string("\"quoted\" \\ back\\slash"),
                             std::string("中文文本"), std::string("😀 outside the basic plane"),
                             std::string("nul \0 inside", 13), std::string()}) {
        std::u16string wide = shell::jni::utf8ToUtf16(text);
        EXPECT_EQ(shell::jni::utf16ToUtf8(wide.data(), wide.size()), text);
    }
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits give 0xD83D and its lower ten 0xDE00.
    EXPECT_EQ(shell::jni::utf8ToUtf16("\xF0\x9F\x98\x80"), std::u16string(u"\xD83D\xDE00"));
    // One bad byte costs one replacement character, and decoding picks up again at the next byte.
    EXPECT_EQ(shell::jni::utf8ToUtf16("a\xFFz"), std::u16string(u"a\uFFFDz"));
    // Each byte of a rejected sequence gets a replacement of its own, hence two here.
    EXPECT_EQ(shell::jni::utf8ToUtf16("\xC0\xAF"),
              std::u16string(u"\uFFFD\uFFFD"));  // overlong "/"
    EXPECT_EQ(shell::jni::utf8ToUtf16("\xE4\xB8"), std::u16string(u"\uFFFD\uFFFD"));  // cut short
    std::u16string lone = u"a\xD800z";
    // A high surrogate without its partner becomes U+FFFD, whose UTF-8 form is EF BF BD.
    EXPECT_EQ(shell::jni::utf16ToUtf8(lone.data(), lone.size()), "a\xEF\xBF\xBDz");
}
#endif

}  // namespace
