// The level scene's frames: opening a level from cold caches (scene built, map loaded, first frame
// drawn), the busiest frames (a colour bomb swapped with a striped piece: every piece of that
// colour turns striped and fires, with particles and falling refills), and the longest frame
// step of the game logic over a run of 100 moves. Frames are timed one by one in CPU time of
// the thread, so that a busy machine taking the core away does not count; the counters report
// the worst and the mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

#include "bench_session.h"

namespace {

using bench::Session;
using play::Candy;
using play::GameScene;
double cpuMicros() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// Scene built, map loaded, first frame drawn, with no picture decoded or sheet read before.
void BM_OpenLevelCold(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    Session session;
    engine::NullRenderer null;
    engine::Director::getInstance().setRenderer(&null);
    data::GameData::getInstance()->setCurrentLevel(level);
    for (auto _ : state) {
        state.PauseTiming();
        engine::Director::getInstance().replaceScene(engine::Scene::create());
        session.driver().step();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        state.ResumeTiming();
        engine::Director::getInstance().replaceScene(GameScene::scene());
        session.driver().step();
    }
    state.counters["draw_calls"] = static_cast<double>(null.lastFrame().drawCalls);
}

// Two adjacent board cells near the middle that hold movable pieces.
bool middlePair(GameScene* s, int& x, int& y) {
    for (int r = 0; r < 4; ++r)
        for (int cx = 4 - r; cx <= 4 + r; ++cx)
            for (int cy = 4 - r; cy <= 4 + r; ++cy) {
                Candy* a = s->candyAt(cx, cy);
                Candy* b = s->candyAt(cx + 1, cy);
                if (a && b && a->piece().canMove() && b->piece().canMove()) {
                    x = cx;
                    y = cy;
                    return true;
                }
            }
    return false;
}

void BM_BusiestFrame(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    Session session;
    engine::NullRenderer null;
    engine::Director::getInstance().setRenderer(&null);
    double worst = 0, sum = 0, frames = 0;
    size_t calls = 0, quads = 0;
    for (auto _ : state) {
        GameScene* scene = session.open(level);
        int x = 0, y = 0;
        if (!scene || !middlePair(scene, x, y)) {
            state.SkipWithError("no level or no pair of pieces");
            return;
        }
        for (int i : {0, 1}) scene->takeOffCell(x + i, y);
        scene->addCandy(x, y, 1, play::POWER_CS);
        scene->addCandy(x + 1, y, 2, play::POWER_H);
        scene->goals().movesLeft = 50;
        scene->swapCandy(scene->candyAt(x, y), scene->candyAt(x + 1, y), false);
        for (int f = 0; f < 60 * 20 && !(scene->isInputAccepted() && f > 0) && !scene->isFinish;
             ++f) {
            double t0 = cpuMicros();
            session.driver().step();
            double us = cpuMicros() - t0;
            worst = std::max(worst, us);
            sum += us;
            ++frames;
            calls = std::max(calls, null.lastFrame().drawCalls);
            quads = std::max(quads, null.lastFrame().quads);
        }
    }
    state.counters["worst_frame_us"] = worst;
    state.counters["mean_frame_us"] = frames ? sum / frames : 0;
    state.counters["max_draw_calls"] = static_cast<double>(calls);
    state.counters["max_quads"] = static_cast<double>(quads);
}

// Frame steps of the game logic alone (no renderer) over 100 whole moves: the worst step.
void BM_CascadeSteps(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    Session session;
    double worst = 0, moves = 0;
    for (auto _ : state) {
        GameScene* scene = session.open(level);
        if (!scene) {
            state.SkipWithError("level did not open");
            return;
        }
        for (int m = 0; m < 100; ++m) {
            if (scene->isFinish) scene = session.open(level);
            scene->goals().movesLeft = 50;
            Candy *a = nullptr, *b = nullptr;
            if (!bench::findSwap(scene, a, b)) {
                session.driver().step();
                session.still(30);
                continue;
            }
            scene->swapCandy(a, b, false);
            for (int f = 0; f < 60 * 60; ++f) {
                double t0 = cpuMicros();
                session.driver().step();
                worst = std::max(worst, cpuMicros() - t0);
                if (scene->isInputAccepted() || scene->isFinish) break;
            }
            ++moves;
        }
    }
    state.counters["worst_step_us"] = worst;
    state.counters["moves"] = moves;
}

BENCHMARK(BM_OpenLevelCold)->Arg(1)->Arg(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusiestFrame)->Arg(1)->Arg(7)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CascadeSteps)->Arg(7)->Arg(11)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
