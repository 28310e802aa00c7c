// Whole moves of the level scene in virtual time: a swap that makes a line, then frames of 1/60 s
// until the board is still and takes input again (falls, refills, cascades, the settle step and
// the move search included). Measured on real chapter-1 levels, with and without building the
// draw list for the null renderer each frame. Counters: moves per second (items_per_second),
// frames and virtual seconds per move.
#include <benchmark/benchmark.h>

#include "bench_session.h"

namespace {

using bench::Session;
using play::Candy;
using play::GameScene;

void runMoves(benchmark::State& state, bool draw) {
    const int level = static_cast<int>(state.range(0));
    Session session;
    engine::NullRenderer null;
    if (draw) engine::Director::getInstance().setRenderer(&null);
    GameScene* scene = session.open(level);
    if (!scene) {
        state.SkipWithError("level did not open");
        return;
    }
    double frames0 = 0, moves = 0, reopened = 0;
    for (auto _ : state) {
        // Every iteration is one whole move: a board without a move is reshuffled by the move
        // search, and that wait belongs to the move that follows. A board whose only moves this
        // finder does not see (the game's search is wider) is opened again, untimed.
        Candy *a = nullptr, *b = nullptr;
        bool reopen = false;
        for (int waits = 0;; ++waits) {
            if (scene->isFinish || reopen) {
                state.PauseTiming();
                scene = session.open(level);
                ++reopened;
                state.ResumeTiming();
                if (!scene) {
                    state.SkipWithError("level did not reopen");
                    return;
                }
                reopen = false;
                waits = 0;
            }
            scene->goals().movesLeft = 50;  // never run out of moves
            if (bench::findSwap(scene, a, b)) break;
            if (waits == 600) {
                reopen = true;
                continue;
            }
            session.driver().step();
            session.still(30);
        }
        double start = session.driver().now();
        scene->swapCandy(a, b, false);
        session.driver().step();
        if (!session.still(60)) {
            state.SkipWithError("the board did not settle");
            return;
        }
        frames0 += (session.driver().now() - start) * 60;
        ++moves;
    }
    state.SetItemsProcessed(static_cast<int64_t>(moves));
    state.counters["frames_per_move"] = moves ? frames0 / moves : 0;
    state.counters["virtual_s_per_move"] = moves ? frames0 / moves / 60 : 0;
    state.counters["score"] = scene ? scene->goals().score : 0;
    state.counters["reopened"] = reopened;
}

void BM_MoveNoDraw(benchmark::State& state) {
    runMoves(state, false);
}
void BM_MoveNullRenderer(benchmark::State& state) {
    runMoves(state, true);
}

// Level 7: octagon with blockers; 10: ring around a hole with locks; 11: two halves joined by
// portals.
BENCHMARK(BM_MoveNoDraw)->Arg(7)->Arg(10)->Arg(11)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveNullRenderer)->Arg(7)->Arg(10)->Arg(11)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
