// brisk: the game in a desktop window, starting on the title screen.
//   --level N    opens level N directly
//   --size WxH   window size in window units (default: fits the display)
//   --assets DIR the runtime asset tree (default: $BRISK_ASSETS when set, else an installed
//                copy's <prefix>/share/brisk, else the build's own)
//   --service URL the game web service's base URL (default: the build's, or $BRISK_SERVICE_URL)
//   --lang zh|en the language (default: the environment's locale)
// It starts like the phone game: the window is the renderer's surface, and its first
// initialisation launches the GameApplication (analytics, display, language, title screen).
// The profile lives in the user's data folder ($XDG_DATA_HOME/brisk/ or ~/.local/share/brisk/),
// and with it the window's size and place, for the next start.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "base/essential_assets.h"
#include "engine/audio/audio_backend_factory.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/random.h"
#include "engine/io/curl/curl_http_backend.h"
#include "engine/io/http_client.h"
#include "engine/io/settings_store.h"
#include "engine/platform/sdl/desktop_app.h"
#include "engine/render/texture.h"
#include "engine/scene/application.h"
#include "engine/scene/director.h"
#include "engine/scene/view.h"
#include "install/asset_root.h"
#include "screens/screen_flow.h"
#include "services/web_service.h"
#include "shell/background_pause.h"
#include "shell/desktop_host.h"
#include "shell/game_start.h"

namespace {

int usage() {
    std::fprintf(
        stderr,
        "usage: brisk [--level N] [--size WxH] [--assets DIR] [--service URL] [--lang zh|en]\n");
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

// Settings-store keys of the window's place.
constexpr const char* kWindowX = "window_x";
constexpr const char* kWindowY = "window_y";
constexpr const char* kWindowWidth = "window_width";
constexpr const char* kWindowHeight = "window_height";
constexpr const char* kWindowFullscreen = "window_fullscreen";

void loadWindowPlace(engine::DesktopOptions& options, bool sizeGiven) {
    engine::SettingsStore& store = engine::SettingsStore::getInstance();
    const int w = store.getIntegerForKey(kWindowWidth, 0),
              h = store.getIntegerForKey(kWindowHeight, 0);
    // A size too small to play in (or none yet) is left to the default.
    if (!sizeGiven && w >= 160 && h >= 160 && w <= 16384 && h <= 16384) {
        options.width = w;
        options.height = h;
        options.x = store.getIntegerForKey(kWindowX, engine::WindowPlace::kUnplaced);
        options.y = store.getIntegerForKey(kWindowY, engine::WindowPlace::kUnplaced);
    }
    options.fullscreen = store.getBoolForKey(kWindowFullscreen, false);
}

void saveWindowPlace(const engine::WindowPlace& place) {
    if (place.width <= 0 || place.height <= 0) return;
    engine::SettingsStore& store = engine::SettingsStore::getInstance();
    engine::SettingsStore::Batch batch(store);
    store.setIntegerForKey(kWindowX, place.x);
    store.setIntegerForKey(kWindowY, place.y);
    store.setIntegerForKey(kWindowWidth, place.width);
    store.setIntegerForKey(kWindowHeight, place.height);
    store.setBoolForKey(kWindowFullscreen, place.fullscreen);
}

}  // namespace

int main(int argc, char** argv) {
    engine::DesktopOptions options;
    int level = 0;  // none: the title screen
    std::string assets = install::defaultAssetRoot(BRISK_RUNTIME_DIR);
    if (const char* env = std::getenv("BRISK_SERVICE_URL"); env && *env) {
        services::setWebServiceBaseUrl(env);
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
        } else if (std::strcmp(argv[i], "--lang") == 0 && i + 1 < argc) {
            std::string lang = argv[++i];
            if (lang != "zh" && lang != "en") {
                std::fprintf(stderr, "brisk: --lang wants zh or en\n");
                return 2;
            }
            engine::Application::setDeviceLanguage(lang);
        } else if (std::strcmp(argv[i], "--service") == 0 && i + 1 < argc) {
            services::setWebServiceBaseUrl(argv[++i]);
        } else {
            return usage();
        }
    }

    base::setMissingAssetHandler(onMissingAsset);
    // A relative asset folder is the working folder's at start.
    std::error_code ec;
    std::filesystem::path root = std::filesystem::absolute(assets, ec);
    if (!ec) assets = root.lexically_normal().string();
    // A level asked for is checked in the catalogue before a window opens; the title needs no
    // catalogue, which the level map then reads (shell/game_start.h).
    shell::StartCheck check = shell::checkStartAssets(assets, level);
    if (!g_missing.empty()) return kMissingAsset;
    if (check == shell::StartCheck::kLevelUnknown) {
        std::fprintf(stderr, "brisk: level %d is not in the catalogue\n", level);
        return 2;
    }
    engine::Random::shared().seed(static_cast<uint64_t>(std::time(nullptr)));

    // Requests wait until the title is on screen, then libcurl opens; the audio device (and
    // SDL_mixer with its decoders) opens then too, and the music asked for until then starts.
    auto http = std::make_unique<engine::CurlHttpBackend>(false);
    engine::CurlHttpBackend* httpWorker = http.get();
    engine::HttpClient::getInstance().setBackend(std::move(http));
    // The first frame decodes its pictures one after another, each freed once uploaded, so the
    // heap hands the next picture (and the driver's copy) memory already faulted in: on
    // llvmpipe, fresh pages for every picture and every copy cost about 3 ms more CPU than the
    // decoding threads save on two cores. Then decoded pictures go back to the system at once
    // (a fixed mmap threshold keeps their large blocks mapped on their own) and later screens
    // decode on every core. Mesa's own set-up, which allocates and frees large blocks, is not
    // given fresh mappings for them either.
    engine::Texture::setDecodeThreads(1);
    options.afterFirstFrame = [httpWorker] {
        engine::Texture::setDecodeThreads(0);
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        malloc_trim(0);
        httpWorker->start();
        engine::AudioEngine::getInstance().setLateBackend(engine::createBestAudioBackend());
    };
    loadWindowPlace(options, options.width > 0 && options.height > 0);
    // A window without the focus, or minimised, pauses a level behind its settings dialog.
    options.beforeBackground = shell::pauseForBackground;
    engine::DesktopApp app;
    if (!app.open(options)) return 1;

    shell::StartConfig start;
    start.assetRoot = assets;
    start.firstLevel = level;
    shell::prepareGame(start);
    engine::Director& director = engine::Director::getInstance();
    engine::View::shared().setRenderer(director.getRenderer());
    engine::View::shared().setFrameSize(director.getFrameSize());
    shell::startGame(static_cast<int>(director.getFrameSize().width),
                     static_cast<int>(director.getFrameSize().height));
    int status = app.run();
    saveWindowPlace(app.place());
    screens::uninstallScreenFlow();
    shell::uninstallDesktopHost();
    if (!g_missing.empty()) status = kMissingAsset;

    engine::Director::getInstance().reset();
    engine::HttpClient::getInstance().shutdown();
    engine::AudioEngine::getInstance().setBackend(nullptr);
    return status;
}
