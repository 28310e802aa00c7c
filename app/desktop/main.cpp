// brisk: the game in a desktop window, starting on the title screen.
//   --level N    opens level N directly
//   --size WxH   window size in window units (default: fits the display)
//   --assets DIR the runtime asset tree (default: the build's own, or $BRISK_ASSETS when set)
//   --service URL the game web service's base URL (default: the build's, or $BRISK_SERVICE_URL)
// The profile lives in the user's data folder ($XDG_DATA_HOME/brisk/ or ~/.local/share/brisk/).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "board/game_scene.h"
#include "data/candy_game_data.h"
#include "data/game_data.h"
#include "engine/audio/audio_backend_factory.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/random.h"
#include "engine/io/curl/curl_http_backend.h"
#include "engine/io/http_client.h"
#include "engine/platform/sdl/desktop_app.h"
#include "engine/scene/director.h"
#include "shell/essential_assets.h"
#include "screens/main_scene.h"
#include "screens/screen_flow.h"
#include "shell/resources.h"
#include "shell/web_service.h"

namespace {

// The strings file follows the desktop's language: Chinese for zh_*, English otherwise.
std::string desktopLanguage() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return std::strncmp(v, "zh", 2) == 0 ? "zh" : "en";
    }
    return "en";
}

int usage() {
    std::fprintf(stderr, "usage: brisk [--level N] [--size WxH] [--assets DIR] [--service URL]\n");
    return 2;
}

// The exit status when an asset the game cannot play without is missing.
constexpr int kMissingAsset = 3;
std::string g_missing;

// The game found an essential asset missing: say which and close the window after this frame.
void onMissingAsset(const std::string& what) {
    if (!g_missing.empty()) return;
    g_missing = what;
    std::fprintf(stderr, "brisk: missing or unusable asset %s\n", what.c_str());
    engine::Director::getInstance().end();
}

}  // namespace

int main(int argc, char** argv) {
    engine::DesktopOptions options;
    int level = 0;  // none: the title screen
    std::string assets = BRISK_RUNTIME_DIR;
    if (const char* env = std::getenv("BRISK_ASSETS")) assets = env;
    if (const char* env = std::getenv("BRISK_SERVICE_URL"); env && *env) {
        game::setWebServiceBaseUrl(env);
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2) {
                std::fprintf(stderr, "brisk: --size wants WxH\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--level") == 0 && i + 1 < argc) {
            char* end = nullptr;
            long n = std::strtol(argv[++i], &end, 10);
            if (*end || n < 1 || n > 100000) {
                std::fprintf(stderr, "brisk: --level wants a level number\n");
                return 2;
            }
            level = static_cast<int>(n);
        } else if (std::strcmp(argv[i], "--assets") == 0 && i + 1 < argc) {
            assets = argv[++i];
        } else if (std::strcmp(argv[i], "--service") == 0 && i + 1 < argc) {
            game::setWebServiceBaseUrl(argv[++i]);
        } else {
            return usage();
        }
    }

    game::setMissingAssetHandler(onMissingAsset);
    // A relative asset folder is the working folder's at start.
    std::error_code ec;
    std::filesystem::path root = std::filesystem::absolute(assets, ec);
    if (!ec) assets = root.lexically_normal().string();
    game::setUpResources(assets, desktopLanguage());
    if (candymode::CandyGameData::getInstance()->levelCount() == 0)
        onMissingAsset(candymode::CandyGameData::kCatalogueFile);
    if (!g_missing.empty()) return kMissingAsset;
    if (level > 0 && !candymode::CandyGameData::getInstance()->isLevelPlayable(level)) {
        std::fprintf(stderr, "brisk: level %d is not in the catalogue\n", level);
        return 2;
    }
    engine::Random::shared().seed(static_cast<uint64_t>(std::time(nullptr)));

    engine::DesktopApp app;
    if (!app.open(options)) return 1;
    engine::AudioEngine::getInstance().setBackend(engine::createBestAudioBackend());
    engine::HttpClient::getInstance().setBackend(std::make_unique<engine::CurlHttpBackend>());

    screens::installScreenFlow();
    if (level > 0) {
        GameData::getInstance()->setCurrentLevel(level);
        engine::Director::getInstance().runWithScene(candymode::GameScene::scene());
    } else {
        engine::Director::getInstance().runWithScene(screens::MainScene::scene());
    }
    int status = app.run();
    screens::uninstallScreenFlow();
    if (!g_missing.empty()) status = kMissingAsset;

    engine::Director::getInstance().reset();
    engine::HttpClient::getInstance().shutdown();
    engine::AudioEngine::getInstance().setBackend(nullptr);
    return status;
}
