// brisk-headless: runs the game without a window on a virtual clock.
//   --demo [SECONDS]                   runs the demo scene and prints where its nodes are
//   --screenshot FILE.png [--size WxH] [--time SECONDS]
//                                      renders the demo scene offscreen after SECONDS (0.5) of
//                                      virtual time and writes it as a PNG (default 640x1136)
//   --ui FILE [--assets DIR]           with --screenshot: shows the UI file FILE (assets/demo/*.ui)
//                                      instead of the demo scene, resources found under DIR
//   --script FILE|- [--data DIR] [--assets DIR] [--size WxH] [--lang zh|en] [--service URL]
//            [--insets TOP,BOTTOM]     plays the game from a script (docs/headless.md), in
//                                      the given language (default en), with the phone's
//                                      safe-area insets in points (default none)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "demo/demo_scene.h"
#include "engine/base/log.h"
#include "engine/io/file_utils.h"
#include "engine/platform/headless/headless_driver.h"
#include "engine/scene/director.h"
#include "engine/ui/ui_loader.h"
#include "headless/script_runner.h"
#include "install/asset_root.h"
#ifdef BRISK_HAS_GL
#include "engine/platform/sdl/screenshot.h"
#endif

namespace {

std::string g_uiFile;

// The scene to show: the demo scene, or a UI file loaded into a new scene (null when the file
// cannot be loaded; the loader has said why).
engine::RefPtr<engine::Scene> makeScene() {
    if (g_uiFile.empty()) return demo::createDemoScene();
    engine::ui::ClassRegistry registry;
    engine::ui::UIDocument doc = engine::ui::UILoader(registry).loadFile(g_uiFile);
    if (!doc) return {};
    auto scene = engine::Scene::create();
    scene->addChild(doc.root);
    if (doc.animationManager->getTimelineNames().size() == 1)
        doc.animationManager->runAnimations(doc.animationManager->getTimelineNames().front());
    return scene;
}

int runDemo(double seconds) {
    engine::HeadlessDriver driver({640, 960});
    engine::Director::getInstance().runWithScene(demo::createDemoScene());
    for (double t = 0; t < seconds; t += 0.5) {
        driver.advance(0.5);
        engine::Scene* s = engine::Director::getInstance().getRunningScene();
        std::printf("t=%.1f", driver.now());
        for (auto& layer : s->getChildren())
            for (auto& n : layer->getChildren())
                std::printf(" %d:(%.0f,%.0f)", n->getTag(), n->getPositionX(), n->getPositionY());
        std::printf("\n");
    }
    return 0;
}

int runScreenshot(const std::string& path, int w, int h, double seconds) {
#ifdef BRISK_HAS_GL
    engine::Size frame(static_cast<float>(w), static_cast<float>(h));
    engine::HeadlessDriver driver(frame);
    engine::RefPtr<engine::Scene> scene = makeScene();
    if (!scene) return 1;
    engine::Director::getInstance().runWithScene(scene);
    driver.advance(seconds);
    if (!engine::takeScreenshot(path, frame)) return 1;
    std::printf("%s %dx%d\n", path.c_str(), w, h);
    return 0;
#else
    std::fprintf(stderr, "brisk-headless: built without GL; no screenshots\n");
    return 1;
#endif
}

void usage() {
    std::fprintf(stderr,
                 "usage: brisk-headless --demo [SECONDS]\n"
                 "       brisk-headless --screenshot FILE.png [--size WxH] [--time SECONDS]\n"
                 "                      [--ui FILE.ui [--assets DIR]]\n"
                 "       brisk-headless --script FILE|- [--data DIR] [--assets DIR] [--size WxH]\n"
                 "                      [--lang zh|en] [--service URL] [--insets TOP,BOTTOM]\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::string shot, script;
    headless::ScriptOptions options;
    options.assetRoot = install::defaultAssetRoot(BRISK_RUNTIME_DIR);
    int w = 640, h = 1136;
    double seconds = 0.5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--demo") == 0) {
            double s = (i + 1 < argc) ? std::atof(argv[i + 1]) : 3.0;
            return runDemo(s > 0 ? s : 3.0);
        }
        if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
            script = argv[++i];
        } else if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
            options.dataDir = argv[++i];
        } else if (std::strcmp(argv[i], "--lang") == 0 && i + 1 < argc) {
            options.language = argv[++i];
            if (options.language != "zh" && options.language != "en") {
                usage();
                return 2;
            }
        } else if (std::strcmp(argv[i], "--assets") == 0 && i + 1 < argc) {
            options.assetRoot = argv[++i];
        } else if (std::strcmp(argv[i], "--service") == 0 && i + 1 < argc) {
            options.serviceUrl = argv[++i];
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            shot = argv[++i];
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
                usage();
                return 2;
            }
        } else if (std::strcmp(argv[i], "--insets") == 0 && i + 1 < argc) {
            float top = 0, bottom = 0;
            if (std::sscanf(argv[++i], "%f,%f", &top, &bottom) != 2 || !(top >= 0) ||
                !(bottom >= 0) || top > engine::Director::kMaxSafeAreaInset ||
                bottom > engine::Director::kMaxSafeAreaInset) {
                usage();
                return 2;
            }
            options.insetTop = top;
            options.insetBottom = bottom;
        } else if (std::strcmp(argv[i], "--ui") == 0 && i + 1 < argc) {
            g_uiFile = argv[++i];
        } else if (std::strcmp(argv[i], "--time") == 0 && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else {
            usage();
            return 2;
        }
    }
    options.frameWidth = w;
    options.frameHeight = h;
    // A relative asset folder is the caller's working folder's, fixed once here.
    if (!options.assetRoot.empty()) {
        std::error_code ec;
        std::filesystem::path root = std::filesystem::absolute(options.assetRoot, ec);
        if (!ec) options.assetRoot = root.lexically_normal().string();
    }
    if (!script.empty()) {
        // The game logs on every touch and move; one write per script line, not per log line.
        engine::setLogBuffered(true);
        if (script == "-") return headless::runScript(std::cin, std::cout, std::cerr, options);
        std::ifstream in(script);
        if (!in) {
            std::fprintf(stderr, "brisk-headless: cannot read %s\n", script.c_str());
            return 2;
        }
        return headless::runScript(in, std::cout, std::cerr, options);
    }
    if (!shot.empty()) {
        if (!g_uiFile.empty() && !options.assetRoot.empty())
            engine::FileUtils::getInstance().setResourceRoot(options.assetRoot);
        return runScreenshot(shot, w, h, seconds);
    }
    usage();
    return 2;
}
