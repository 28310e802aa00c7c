// brisk in the browser (game.js + game.wasm + game.data, on web/index.html), starting on the
// title screen like the phone game: the canvas's WebGL context is the renderer's surface, and the
// renderer hook's first call launches the GameApplication. The page's address chooses:
//   ?level=N       opens level N directly
//   ?service=URL   the game web service's base URL (default: /service on the page's own server,
//                  which web/serve.py passes on to the service)
//   ?speed=N       game time runs N times as fast (1 to 8; tests and benchmarks play faster)
//   ?sharpness=N   at most N drawing-buffer pixels a design point (0.5 to 8; default 1.5, the
//                  benchmark compares)
// The asset tree is preloaded at /assets; the profile lives in the page's local storage.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "base/essential_assets.h"
#include "engine/audio/audio_backend_factory.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/io/fetch/fetch_http_backend.h"
#include "engine/io/http_client.h"
#include "engine/platform/web/console_log.h"
#include "engine/platform/web/web_app.h"
#include "engine/scene/application.h"
#include "engine/scene/director.h"
#include "engine/scene/view.h"
#include "services/web_service.h"
#include "shell/game_start.h"
#include "web/page_probe.h"

namespace {

constexpr const char* kAssetRoot = "/assets";
constexpr const char* kTag = "brisk";

// The value of ?name= in the page's address, or "".
// clang-format off
EM_JS(char*, brisk_query_param, (const char* name), {
    var v = new URLSearchParams(window.location.search).get(UTF8ToString(name));
    if (v === null) return 0;
    var n = lengthBytesUTF8(v) + 1;
    var p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});
// clang-format on

// The page's origin ("http://127.0.0.1:8000"); the caller frees the copy.
// clang-format off
EM_JS(char*, brisk_page_origin, (), {
    var v = window.location.origin;
    var n = lengthBytesUTF8(v) + 1;
    var p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});
// clang-format on

// "zh" when the browser's first language is Chinese, else "en".
// clang-format off
EM_JS(int, brisk_prefers_chinese, (), {
    var lang = (navigator.languages && navigator.languages[0]) || navigator.language || "en";
    return lang.toLowerCase().indexOf("zh") === 0 ? 1 : 0;
});
// clang-format on

// Tells the page the game stopped on an error (it shows the message over the canvas).
// clang-format off
EM_JS(void, brisk_report_failure, (const char* message), {
    if (Module.briskFailed) Module.briskFailed(UTF8ToString(message));
});
// clang-format on

std::string queryParam(const char* name) {
    char* v = brisk_query_param(name);
    if (!v) return {};
    std::string s = v;
    std::free(v);
    return s;
}

std::string g_missing;

void onMissingAsset(const std::string& what) {
    if (!g_missing.empty()) return;
    g_missing = what;
    ELOGE(kTag, "missing or unusable asset %s", what.c_str());
    brisk_report_failure(("missing or unusable asset " + what).c_str());
    engine::Director::getInstance().end();
}

// Lives as long as the page: the browser calls its frames after main() returned.
engine::WebApp* g_app = nullptr;

}  // namespace

int main() {
    engine::routeLogToConsole();
    int level = 0;  // none: the title screen
    if (std::string v = queryParam("level"); !v.empty()) {
        char* end = nullptr;
        long n = std::strtol(v.c_str(), &end, 10);
        if (*end || n < 1 || n > 100000) {
            brisk_report_failure("?level= wants a level number");
            return 2;
        }
        level = static_cast<int>(n);
    }
    if (std::string url = queryParam("service"); !url.empty()) {
        services::setWebServiceBaseUrl(url);
    } else if (char* origin = brisk_page_origin()) {
        services::setWebServiceBaseUrl(std::string(origin) + "/service");
        std::free(origin);
    }

    base::setMissingAssetHandler(onMissingAsset);
    // The CJK font is left out of the default web build (docs/web.md): Chinese needs a build
    // with it, English is what the page shows otherwise.
    bool chinese = brisk_prefers_chinese() != 0;
    if (chinese && !std::filesystem::exists(std::string(kAssetRoot) + "/fonts/wqy-microhei.ttc")) {
        ELOGW(kTag, "this build has no CJK font; the texts are English");
        chinese = false;
    }
    engine::Application::setTargetPlatform(engine::TargetPlatform::Web);
    engine::Application::setDeviceLanguage(chinese ? "zh" : "en");
    // A level asked for is checked in the catalogue before the game starts; the title needs no
    // catalogue, which the level map then reads (shell/game_start.h).
    shell::StartCheck check = shell::checkStartAssets(kAssetRoot, level);
    if (!g_missing.empty()) return 3;
    if (check == shell::StartCheck::kLevelUnknown) {
        brisk_report_failure(
            ("level " + std::to_string(level) + " is not in the catalogue").c_str());
        return 2;
    }
    engine::Random::shared().seed(static_cast<uint64_t>(std::time(nullptr)));

    engine::WebOptions options;
    if (std::string v = queryParam("speed"); !v.empty()) {
        char* end = nullptr;
        double speed = std::strtod(v.c_str(), &end);
        if (*end || !(speed >= 1 && speed <= 8)) {
            brisk_report_failure("?speed= wants a number from 1 to 8");
            return 2;
        }
        options.timeScale = static_cast<float>(speed);
    }
    if (std::string v = queryParam("sharpness"); !v.empty()) {
        char* end = nullptr;
        double n = std::strtod(v.c_str(), &end);
        if (*end || !(n >= 0.5 && n <= 8)) {
            brisk_report_failure("?sharpness= wants a number from 0.5 to 8");
            return 2;
        }
        options.maxPixelsPerPoint = n;
    }
    g_app = new engine::WebApp();
    if (!g_app->open(options)) {
        brisk_report_failure("this browser gives no WebGL with a stencil buffer");
        return 1;
    }
    engine::AudioEngine::getInstance().setBackend(engine::createBestAudioBackend());
    engine::HttpClient::getInstance().setBackend(std::make_unique<engine::FetchHttpBackend>());

    shell::StartConfig start;
    start.assetRoot = kAssetRoot;
    start.firstLevel = level;
    // Host messages are logged to the page and shares answered as a host would (the desktop host).
    shell::prepareGame(start);
    engine::Director& director = engine::Director::getInstance();
    engine::View::shared().setRenderer(director.getRenderer());
    engine::View::shared().setFrameSize(director.getFrameSize());
    shell::startGame(static_cast<int>(director.getFrameSize().width),
                     static_cast<int>(director.getFrameSize().height));
    ELOGI(kTag, "started");
    g_app->run(webapp::reportAfterFrame);
    return 0;
}
