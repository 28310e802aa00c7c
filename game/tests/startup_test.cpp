// The game started like the phone game, through the renderer hook: what launch sets up and in
// which order, the background and the foreground, a second hook call, the search paths per
// language and the display geometry.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "base/localized_string.h"
#include "data/game_data.h"
#include "engine/audio/audio_engine.h"
#include "engine/io/file_utils.h"
#include "engine/io/plugin_manager.h"
#include "engine/scene/application.h"
#include "engine/scene/director.h"
#include "scene_harness.h"
#include "screens/level_layer.h"
#include "screens/main_scene.h"
#include "screens/screen_flow.h"
#include "screens/screen_stack.h"
#include "services/analytics.h"
#include "services/host_messages.h"
#include "services/online_config.h"
#include "shell/game_application.h"
#include "shell/renderer_hook.h"
#include "shell/usage_analytics.h"

namespace {

using json = nlohmann::json;

// Launches the complete game for each test and observes it from outside: messages to the host
// through a sink, analytics through the event log, sound through the null backend's history.
// Configuration and device language must be set before start(), which launches with them.
class StartupTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The sink captures the fixture, so TearDown has to replace it before the object goes
        // away. Text that isn't valid JSON makes the parse throw, which fails the test.
        services::setHostMessageSink(
            [this](const std::string& text) { messages.push_back(json::parse(text)); });
        engine::AudioEngine::getInstance().setBackend(nullptr);
        shell::StartConfig config;
        config.assetRoot = BRISK_RUNTIME_DIR;
        shell::setStartConfig(config);
        // Fixes the language so that paths and strings don't depend on the machine running the
        // tests.
        engine::Application::setDeviceLanguage("en");
    }
    void TearDown() override {
        services::setHostMessageSink({});
        screens::uninstallScreenFlow();
        engine::Application::setDeviceLanguage("");
        // One test registers an empty plugin under the same name, so the real one is put back for
        // the tests that follow.
        shell::registerUsageAnalyticsPlugin();
        SceneTest::TearDown();
    }

    // The host makes its surface: the game launches and its first frame runs.
    void start(int w = 640, int h = 1136) {
        shell::rendererInit(w, h);
        driver->step();
    }
    // Dereferenced without a check; the tests use it only after start().
    engine::Application& app() { return *engine::Application::getInstance(); }

    // The log holds one JSON object per line. Matching entries come back in the order they were
    // written, which lets a test check the order of calls; a log that can't be opened gives an
    // empty list.
    static std::vector<json> records(const std::string& service) {
        std::vector<json> out;
        std::ifstream in(services::analytics::eventLogPath());
        for (std::string line; std::getline(in, line);) {
            json j = json::parse(line);
            if (j["service"] == service) out.push_back(j);
        }
        return out;
    }
    // Relies on the null backend being in place, so tests call it only after the launch.
    static std::vector<std::string> audio() {
        return engine::AudioEngine::getInstance().nullBackend()->history();
    }
    static bool has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // Filled by the sink with the parsed messages, in the order they were sent.
    std::vector<json> messages;
};

TEST_F(StartupTest, LaunchSetsUpAnalyticsDisplayAndTheTitleScreenInOrder) {
    // Set before the launch, which reports this number as the account level; the 12 is checked
    // below.
    data::GameData::getInstance()->setMaxLevel(12);
    start();

    std::vector<std::string> usage;
    // Joins the call with its name where it has one, so that the three callFuncWithParam entries
    // can be told apart in the list.
    for (json& r : records("usage"))
        usage.push_back(r["call"].get<std::string>() +
                        (r.contains("name") ? " " + r["name"].get<std::string>() : ""));
    std::vector<std::string> expected = {"setDebugMode",
                                         "startSession",
                                         "setCaptureExceptionEnable",
                                         "setSessionContinueMillis",
                                         "callFuncWithParam updateOnlineConfig",
                                         "callFuncWithParam setReportLocation",
                                         "callFuncWithParam logPageView"};
    EXPECT_EQ(usage, expected);
    std::vector<json> u = records("usage");
    // Guards the indexing below, which follows the order of the list above: entry 0 is
    // setDebugMode, entry 3 is setSessionContinueMillis.
    ASSERT_EQ(u.size(), 7u);
    EXPECT_EQ(u[0]["on"], false);
    EXPECT_EQ(u[2]["on"], true);
    EXPECT_EQ(u[3]["millis"], 10000);
    EXPECT_EQ(u[5]["param"], true);

    std::vector<json> game = records("game");
    // A lower bound, unlike the exact count for usage: the first five entries are fixed, and more
    // may follow them.
    ASSERT_GE(game.size(), 5u);
    EXPECT_EQ(game[0]["call"], "GAService::onStart");
    EXPECT_EQ(game[0]["args"], json::array({"", "App Store"}));  // no id is set in this build
    EXPECT_EQ(game[1]["args"], json::array({"local-device"}));
    EXPECT_EQ(game[2]["call"], "GAAccount::setAccountType");
    EXPECT_EQ(game[2]["args"], json::array({0}));
    EXPECT_EQ(game[3]["call"], "GAAccount::setLevel");
    EXPECT_EQ(game[3]["args"], json::array({12}));
    EXPECT_EQ(game[4]["call"], "GAAccount::setGameServer");
    EXPECT_EQ(game[4]["args"], json::array({"en"}));

    engine::Director& director = engine::Director::getInstance();
    EXPECT_TRUE(director.getOpenGLView());
    EXPECT_EQ(director.getVisibleSize().width, 320);
    EXPECT_EQ(director.getContentScaleFactor(), 2.0f);
    EXPECT_DOUBLE_EQ(app().getAnimationInterval(), 1.0 / 60.0);
    EXPECT_NE(dynamic_cast<screens::MainScene*>(screens::runningScreen()), nullptr);
    // Exactly one sound call: the title music, looping. A second start of the music during launch
    // would fail here.
    ASSERT_EQ(audio().size(), 1u);
    EXPECT_NE(audio()[0].find("sounds/bg1.mp3 loop=1"), std::string::npos) << audio()[0];
    EXPECT_TRUE(messages.empty());
}

TEST_F(StartupTest, WithoutTheAnalyticsPluginTheGameRunsAndUsageCallsAreSkipped) {
    engine::PluginManager::getInstance().unloadPlugin("UsageAnalytics");
    // An empty entry takes the place of the real plugin, so the launch finds nothing to load and
    // the analytics pointer stays null. This has to happen before start().
    engine::PluginManager::getInstance().registerPlugin("UsageAnalytics", {});
    services::setOnlineConfigParam("showRate", "2");
    start();
    EXPECT_EQ(services::analytics::g_pAnalytics, nullptr);
    EXPECT_TRUE(records("usage").empty());
    EXPECT_FALSE(records("game").empty());
    // The value set above isn't returned: without the plugin, a configuration lookup gives an
    // empty string.
    EXPECT_EQ(services::getConfigParams("showRate"), "");
    // With the analytics pointer null, the call has to return quietly and write nothing.
    services::analytics::logEvent("level_click_item", {{"__ct__", "1"}});
    EXPECT_TRUE(records("usage").empty());
    EXPECT_NE(dynamic_cast<screens::MainScene*>(screens::runningScreen()), nullptr);
    app().enterBackground();
    app().enterForeground();
    EXPECT_TRUE(records("usage").empty());
}

TEST_F(StartupTest, TheBackgroundAsksForAReminderOnlyWhenLivesAreMissingAndRemindersAreOn) {
    struct Case {
        int lives;
        bool notify;
        const char* delay;  // nullptr: no message
    };
    start();
    // The delay is 1500 seconds for each life missing from five: four lives give 1 x 1500 = 1500,
    // none gives 5 x 1500 = 7500. It is sent as text, not as a number. With full lives or
    // reminders switched off, no message goes out.
    for (Case c : {Case{5, true, nullptr}, Case{4, true, "1500"}, Case{0, true, "7500"},
                   Case{0, false, nullptr}, Case{4, false, nullptr}}) {
        SCOPED_TRACE(testing::Message() << c.lives << " lives, notify " << c.notify);
        data::GameData::getInstance()->setLifeCount(c.lives);
        data::GameData::getInstance()->setNotify(c.notify);
        messages.clear();
        engine::AudioEngine::getInstance().nullBackend()->clearHistory();
        // The log grows through all the cases, so the count is taken first and only the growth is
        // checked.
        size_t sessionsBefore = records("usage").size();

        app().enterBackground();
        EXPECT_FALSE(engine::Director::getInstance().isAnimating());
        EXPECT_EQ(audio(), (std::vector<std::string>{"pauseMusic", "pauseEffects"}));
        std::vector<json> usage = records("usage");
        ASSERT_EQ(usage.size(), sessionsBefore + 1);
        EXPECT_EQ(usage.back()["call"], "stopSession");
        if (c.delay) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0]["calling_method_name"], "startAlarm");
            EXPECT_EQ(messages[0]["calling_method_params"], json({{"delaySeconds", c.delay}}));
        } else {
            EXPECT_TRUE(messages.empty());
        }
        // Brings the game back so that the next case again starts from a running game.
        app().enterForeground();
    }
}

TEST_F(StartupTest, TheForegroundResumesMusicOnlyWhenItIsSwitchedOn) {
    start();
    for (bool music : {false, true}) {
        SCOPED_TRACE(music ? "music on" : "music off");
        data::GameData::getInstance()->setMusicOn(music);
        app().enterBackground();
        driver->advance(1);  // no frame runs in the background
        // Cleared after going to the background, so the pause calls don't mix with the resume
        // calls under test.
        engine::AudioEngine::getInstance().nullBackend()->clearHistory();
        size_t before = records("usage").size();

        app().enterForeground();
        EXPECT_TRUE(engine::Director::getInstance().isAnimating());
        std::vector<std::string> expected = {"resumeEffects"};
        // Music comes before the effects in the expected order, hence the insertion at the front.
        if (music) expected.insert(expected.begin(), "resumeMusic");
        EXPECT_EQ(audio(), expected);
        std::vector<json> usage = records("usage");
        ASSERT_EQ(usage.size(), before + 1);
        EXPECT_EQ(usage.back()["call"], "startSession");
    }
}

TEST_F(StartupTest, NothingRunsInTheBackgroundNotEvenQueuedTasks) {
    start();
    app().enterBackground();
    double clock = engine::Director::getInstance().getTotalTime();
    bool ran = false;
    engine::mainThreadQueue().post([&ran] { ran = true; });
    driver->advance(2);
    EXPECT_FALSE(ran);
    // An exact comparison of doubles is right here: the clock must not move at all, not even by
    // one frame.
    EXPECT_EQ(engine::Director::getInstance().getTotalTime(), clock);
    app().enterForeground();
    driver->step();
    // The task wasn't dropped: it waited in the queue and ran with the first step after the
    // return.
    EXPECT_TRUE(ran);
}

TEST_F(StartupTest, ASecondHookCallRestoresGraphicsAndKeepsTheGame) {
    start();
    engine::Director& director = engine::Director::getInstance();
    // Moves from the title to the map, so that a second launch would give itself away by showing
    // the title again.
    director.replaceScene(screens::LevelLayer::scene());
    driver->step();
    data::GameData::getInstance()->setCoinsCount(77);
    data::GameData::getInstance()->setLifeCount(2);
    engine::Scene* scene = director.getRunningScene();
    int foregrounds = 0;
    director.getNotificationCenter().addObserver(this, "event_come_to_foreground",
                                                 [&foregrounds](engine::Ref*) { ++foregrounds; });
    size_t usageBefore = records("usage").size(), gameBefore = records("game").size();

    shell::rendererInit(640, 1136);
    driver->step();
    // The observer refers to a local counter, so it must be removed before the test ends.
    director.getNotificationCenter().removeAllObservers(this);

    EXPECT_EQ(foregrounds, 1);
    // Compares pointers: the very same scene object has to be running, not a new one of the same
    // kind.
    EXPECT_EQ(director.getRunningScene(), scene);
    EXPECT_EQ(director.getNextScene(), nullptr);
    EXPECT_NE(dynamic_cast<screens::LevelLayer*>(screens::runningScreen()), nullptr);
    EXPECT_EQ(data::GameData::getInstance()->getCoinsCount(), 77);
    EXPECT_EQ(data::GameData::getInstance()->getLifeCount(), 2);
    EXPECT_EQ(records("usage").size(), usageBefore);  // no second launch
    EXPECT_EQ(records("game").size(), gameBefore);
}

TEST_F(StartupTest, SearchPathsStringsAndLogoFollowTheDeviceLanguage) {
    struct Case {
        const char* device;
        std::vector<std::string> paths;
        const char* start;
        const char* logoFolder;
    };
    // Chinese keeps the English folder as a fallback behind its own.
    const std::vector<std::string> zh = {"./", "share/Localized_zh/", "share/Localized_en/"};
    const std::vector<std::string> en = {"./", "share/Localized_en/"};
    // Only the language part counts: zh_CN.UTF-8 behaves like zh. A language without a folder of
    // its own, such as fr_FR, gets English.
    for (const Case& c : {Case{"zh", zh, "开始游戏", "share/Localized_zh/"},
                          Case{"zh_CN.UTF-8", zh, "开始游戏", "share/Localized_zh/"},
                          Case{"en", en, "Play", "share/Localized_en/"},
                          Case{"fr_FR", en, "Play", "share/Localized_en/"}}) {
        SCOPED_TRACE(c.device);
        // Without the reset, start() would be a second hook call on a running game and would not
        // launch anew with the changed language.
        engine::Director::getInstance().reset();
        engine::Application::setDeviceLanguage(c.device);
        start();
        EXPECT_EQ(engine::FileUtils::getInstance().getSearchPaths(), c.paths);
        EXPECT_STREQ(base::LocalizedString("START", ""), c.start);
        std::string logo = engine::FileUtils::getInstance().fullPathForFilename("logo.png");
        EXPECT_NE(logo.find(std::string(c.logoFolder) + "logo.png"), std::string::npos) << logo;
    }
}

TEST_F(StartupTest, TheDesignIs320WideAndTallerScreensShowMoreHeight) {
    struct Case {
        int w, h;
        float visibleHeight;
    };
    // The height follows from the scale width / 320, rounded up to a whole number. For 480 x 854
    // the scale is 1.5 and 854 / 1.5 = 569.3, so 570; for 1080 x 1920 it is 3.375, and 568.9
    // becomes 569. The other two divide evenly by 2.
    for (Case c :
         {Case{480, 854, 570}, Case{640, 960, 480}, Case{640, 1136, 568}, Case{1080, 1920, 569}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        engine::Director::getInstance().reset();
        start(c.w, c.h);
        EXPECT_EQ(engine::Director::getInstance().getVisibleSize().width, 320);
        EXPECT_EQ(engine::Director::getInstance().getVisibleSize().height, c.visibleHeight);
    }
}

TEST_F(StartupTest, KeysAndIdsNeverReachTheEventLog) {
    start();
    ASSERT_TRUE(services::analytics::g_pAnalytics);
    services::analytics::g_pAnalytics->startSession("usage-key-7f3a");
    services::analytics::GAService::onStart("game-id-91c2", "App Store");
    std::ifstream in(services::analytics::eventLogPath());
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all.find("usage-key-7f3a"), std::string::npos);
    EXPECT_EQ(all.find("game-id-91c2"), std::string::npos);
    // An id that was given is logged as the mark "(set)", while the launch without one logs an
    // empty string, so the log still tells the two apart. The raw string needs its x delimiter
    // because the text itself contains a parenthesis followed by a quote.
    EXPECT_NE(all.find(R"x(["(set)","App Store"])x"), std::string::npos);
}

}  // namespace
