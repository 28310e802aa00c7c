/*
 * Starts the game and carries it in and out of the background. launch sets up analytics, hands the
 * director its view and sizes, then prepares the resources and only after that builds the first
 * scene, chosen from the start configuration. That configuration is one shared value, so
 * setStartConfig has to run before launch reads it. enterBackground and enterForeground undo each
 * other over frames, sound and the analytics session.
 */
#include "shell/game_application.h"

#include "base/resources.h"
#include "data/game_data.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/io/plugin_manager.h"
#include "engine/scene/director.h"
#include "engine/scene/view.h"
#include "play/game_scene.h"
#include "screens/main_scene.h"
#include "screens/screen_flow.h"
#include "services/analytics.h"
#include "services/host_messages.h"

#ifndef BRISK_ANALYTICS_APP_KEY
#define BRISK_ANALYTICS_APP_KEY ""
#endif
#ifndef BRISK_GAME_ANALYTICS_APP_ID
#define BRISK_GAME_ANALYTICS_APP_ID ""
#endif

namespace shell {

std::string s_strAppKey = BRISK_ANALYTICS_APP_KEY;

namespace {
StartConfig g_start;
}  // namespace

// No lock guards the copy, and startConfig returns a reference to it, so a later call changes what
// holders of that reference see.
void setStartConfig(const StartConfig& config) {
    g_start = config;
}
const StartConfig& startConfig() {
    return g_start;
}
const char* analyticsAppKey() {
    return BRISK_ANALYTICS_APP_KEY;
}
const char* gameAnalyticsAppId() {
    return BRISK_GAME_ANALYTICS_APP_ID;
}

namespace {
constexpr const char* kTag = "GameApplication";
constexpr float kDesignWidth = 320;
constexpr float kContentScale = 2.0f;
}  // namespace

void GameApplication::loadAnalyticsPlugin() {
    // Assigned again at load, so a value put into s_strAppKey earlier is overwritten;
    // enterForeground reuses this one.
    s_strAppKey = shell::analyticsAppKey();
    engine::PluginProtocol* plugin =
        engine::PluginManager::getInstance().loadPlugin("UsageAnalytics");
    // The cast gives null both for a plug-in that did not load and for one of another type, so
    // each use has to test the pointer.
    services::analytics::g_pAnalytics = dynamic_cast<engine::ProtocolAnalytics*>(plugin);
}

bool GameApplication::launch() {
    loadAnalyticsPlugin();
    if (services::analytics::g_pAnalytics) {
        services::analytics::g_pAnalytics->setDebugMode(false);
        services::analytics::g_pAnalytics->startSession(s_strAppKey);
        services::analytics::g_pAnalytics->setCaptureExceptionEnable(true);
        services::analytics::g_pAnalytics->setSessionContinueMillis(10000);
        ELOGD(kTag, "SDK version : %s", services::analytics::g_pAnalytics->getSDKVersion().c_str());
        services::analytics::g_pAnalytics->callFuncWithParam("updateOnlineConfig");
        services::analytics::g_pAnalytics->callFuncWithParam("setReportLocation",
                                                             engine::PluginParam(true));
        services::analytics::g_pAnalytics->callFuncWithParam("logPageView");
    }

    services::analytics::GAService::onStart(shell::gameAnalyticsAppId(), "App Store");
    // The device id stands in for the account name, so the service is started before it is asked
    // for one.
    services::analytics::GAAccount::setAccount(services::analytics::GAService::getDeviceId());
    services::analytics::GAAccount::setAccountType(0);
    services::analytics::GAAccount::setLevel(data::GameData::getInstance()->getMaxLevel());
    std::string lang = getCurrentLanguageCode();
    ELOGD(kTag, "langStr: %s", lang.c_str());
    services::analytics::GAAccount::setGameServer(lang);

    engine::Director& director = engine::Director::getInstance();
    // This also marks the game as started: the renderer hook takes a set view to mean a running
    // game and from then on only restores graphics.
    director.setOpenGLView(&engine::View::shared());
    director.setDesignWidth(kDesignWidth);
    director.setContentScaleFactor(kContentScale);

    // The search paths ("./", "share/Localized_zh" for Chinese, "share/Localized_en"), the
    // file-name lookup "fileLookup.plist" and the strings file of the language.
    base::setUpResources(shell::startConfig().assetRoot, lang);

    setAnimationInterval(1.0 / 60.0);

    screens::installScreenFlow();
    int level = shell::startConfig().firstLevel;
    // Zero and negative values both open the title, the same test checkStartAssets uses to skip
    // its checks.
    if (level > 0) {
        // scene() takes no level, so the choice is stored in the game data first.
        data::GameData::getInstance()->setCurrentLevel(level);
        director.runWithScene(play::GameScene::scene());
    } else {
        director.runWithScene(screens::MainScene::scene());
    }
    return true;
}

void GameApplication::enterBackground() {
    engine::Director::getInstance().stopAnimation();
    engine::AudioEngine& audio = engine::AudioEngine::getInstance();
    audio.pauseBackgroundMusic();
    audio.pauseAllEffects();
    if (services::analytics::g_pAnalytics) services::analytics::g_pAnalytics->stopSession();

    data::GameData* data = data::GameData::getInstance();
    int lives = data->getLifeCount();
    // The 4 is a literal and does not follow kMaxLives.
    if (lives <= 4 && data->isNotify()) {
        // Whole refill periods for the missing lives: with 3 lives left the delay is (kMaxLives -
        // 3) * kLifeRefillSeconds.
        int delaySeconds = (data::GameData::kMaxLives - lives) * data::GameData::kLifeRefillSeconds;
        ELOGD(kTag, "delaySeconds: %d", delaySeconds);
        services::SendMessageWithParams("startAlarm",
                                        {{"delaySeconds", std::to_string(delaySeconds)}});
    }
}

void GameApplication::enterForeground() {
    if (services::analytics::g_pAnalytics)
        services::analytics::g_pAnalytics->startSession(s_strAppKey);
    engine::Director::getInstance().startAnimation();
    engine::AudioEngine& audio = engine::AudioEngine::getInstance();
    // Music comes back only if the player's setting allows it, while paused effects resume
    // regardless.
    if (data::GameData::getInstance()->isMusicOn()) audio.resumeBackgroundMusic();
    audio.resumeAllEffects();
}

}  // namespace shell
