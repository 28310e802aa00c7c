// brisk-headless: runs the game without a window on a virtual clock.
//   --demo [SECONDS]   runs the engine's demo scene and prints where its nodes are
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "demo/demo_scene.h"
#include "engine/director.h"
#include "engine/headless/headless_driver.h"

namespace {

int runDemo(double seconds) {
    engine::HeadlessDriver driver({640, 960});
    engine::Director::getInstance().runWithScene(demo::createDemoScene());
    for (double t = 0; t < seconds; t += 0.5) {
        driver.advance(0.5);
        engine::Scene* s = engine::Director::getInstance().getRunningScene();
        std::printf("t=%.1f", driver.now());
        for (auto& layer : s->getChildren())
            for (auto& n : layer->getChildren()) std::printf(" %d:(%.0f,%.0f)", n->getTag(), n->getPositionX(), n->getPositionY());
        std::printf("\n");
    }
    return 0;
}

void usage() {
    std::fprintf(stderr, "usage: brisk-headless --demo [SECONDS]\n");
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--demo") == 0) {
            double seconds = (i + 1 < argc) ? std::atof(argv[i + 1]) : 3.0;
            return runDemo(seconds > 0 ? seconds : 3.0);
        }
    }
    usage();
    return 2;
}
