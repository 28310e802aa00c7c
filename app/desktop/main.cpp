// brisk: the game in a desktop window (for now the engine's demo scene).
//   --size WxH   window size in window units (default: fits the display)
#include <cstdio>
#include <cstring>

#include "demo/demo_scene.h"
#include "engine/director.h"
#include "engine/sdl/desktop_app.h"

int main(int argc, char** argv) {
    engine::DesktopOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2) {
                std::fprintf(stderr, "brisk: --size wants WxH\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "usage: brisk [--size WxH]\n");
            return 2;
        }
    }
    engine::DesktopApp app;
    if (!app.open(options)) return 1;
    engine::Director::getInstance().runWithScene(demo::createDemoScene());
    return app.run();
}
