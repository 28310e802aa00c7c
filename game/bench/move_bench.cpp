// Whole moves of the level scene in virtual time: a swap that makes a line, then frames of 1/60 s
// until the board is still and takes input again (falls, refills, cascades, the settle step and
// the move search included). Measured on real chapter-1 levels, with and without building the
// draw list for the null renderer each frame. Counters: moves per second (items_per_second),
// frames and virtual seconds per move.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "board/game_scene.h"
#include "data/candy_game_data.h"
#include "data/game_data.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "engine/platform/headless/headless_driver.h"
#include "engine/render/null/null_renderer.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture.h"
#include "engine/scene/director.h"
#include "shell/clock.h"
#include "shell/resources.h"

namespace {

using candymode::Candy;
using candymode::GameScene;

// A fresh profile in a temporary folder, the built asset tree, a quiet log.
class Session {
public:
    Session() {
        engine::setLogSink([](engine::LogPriority, const std::string&, const std::string&) {});
        engine::Director::getInstance().reset();
        dir_ = std::filesystem::temp_directory_path() / ("brisk-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        engine::FileUtils::getInstance().setWritablePath(dir_.string());
        engine::SettingsStore::getInstance().open((dir_ / "settings.db").string());
        game::setUpResources(BRISK_RUNTIME_DIR, "en");
        candymode::CandyGameData::getInstance()->reload();
        game::setClockOverride(
            [] { return int64_t{1798000000} + static_cast<int64_t>(engine::Director::getInstance().getTotalTime()); });
        GameData::getInstance()->setGuideLevel(999);
        engine::Random::shared().seed(7);
        driver_ = std::make_unique<engine::HeadlessDriver>(engine::Size{640, 1136});
    }
    ~Session() {
        engine::Director::getInstance().setRenderer(nullptr);
        engine::Director::getInstance().reset();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        game::setClockOverride({});
        engine::SettingsStore::getInstance().close();
        std::filesystem::remove_all(dir_);
        engine::setLogSink({});
    }

    GameScene* open(int level) {
        GameData::getInstance()->setCurrentLevel(level);
        engine::RefPtr<engine::Scene> next = GameScene::scene();
        scene_ = nullptr;
        for (auto& c : next->getChildren())
            if (auto* g = dynamic_cast<GameScene*>(c.get())) scene_ = g;
        engine::Director::getInstance().replaceScene(next);
        driver_->step();
        if (!scene_ || !still(60)) return nullptr;
        return scene_;
    }

    // Frames until the board takes input again or the level is decided.
    bool still(double limit) {
        return driver_->runUntil([this] { return scene_->isInputAccepted() || scene_->isFinish; }, limit);
    }

    engine::HeadlessDriver& driver() { return *driver_; }
    GameScene* scene() { return scene_; }

private:
    std::filesystem::path dir_;
    std::unique_ptr<engine::HeadlessDriver> driver_;
    GameScene* scene_ = nullptr;
};

int typeAt(GameScene* s, int x, int y) {
    Candy* c = s->candyAt(x, y);
    return c && c->isBasicType() ? c->type : 0;
}

bool lineThrough(GameScene* s, int x, int y, int k) {
    if (k == 0) return false;
    auto run = [&](int dx, int dy) {
        int n = 0;
        for (int i = 1; typeAt(s, x + dx * i, y + dy * i) == k; ++i) ++n;
        return n;
    };
    return run(-1, 0) + run(1, 0) >= 2 || run(0, -1) + run(0, 1) >= 2;
}

bool isSpecial(const Candy* c) { return c->power >= candymode::POWER_BZ && c->power <= candymode::POWER_H; }

// The first swap, in board order, that makes a line or sets off specials.
bool findSwap(GameScene* s, Candy*& a, Candy*& b) {
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y)
            for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                Candy* p = s->candyAt(x, y);
                Candy* q = s->candyAt(x + dx, y + dy);
                if (!p || !q || !p->canMove() || !q->canMove() || !s->isObjectValid(p) || !s->isObjectValid(q)) continue;
                bool fires = (isSpecial(p) && isSpecial(q)) || (p->power == candymode::POWER_CS && q->isBasicType()) ||
                             (q->power == candymode::POWER_CS && p->isBasicType());
                // Try the exchange on the grid itself, then put it back.
                std::swap(s->candies[x][y], s->candies[x + dx][y + dy]);
                bool line = lineThrough(s, x, y, typeAt(s, x, y)) || lineThrough(s, x + dx, y + dy, typeAt(s, x + dx, y + dy));
                std::swap(s->candies[x][y], s->candies[x + dx][y + dy]);
                if (fires || line) {
                    a = p;
                    b = q;
                    return true;
                }
            }
    return false;
}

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
        if (scene->isFinish) {
            state.PauseTiming();
            scene = session.open(level);
            ++reopened;
            state.ResumeTiming();
            if (!scene) {
                state.SkipWithError("level did not reopen");
                return;
            }
        }
        scene->leftStep = 50;  // never run out of moves
        Candy *a = nullptr, *b = nullptr;
        if (!findSwap(scene, a, b)) {
            // The move search reshuffles a board without moves; wait for it.
            session.driver().step();
            session.still(30);
            continue;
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
    state.counters["score"] = scene ? scene->score : 0;
    state.counters["reopened"] = reopened;
}

void BM_MoveNoDraw(benchmark::State& state) { runMoves(state, false); }
void BM_MoveNullRenderer(benchmark::State& state) { runMoves(state, true); }

// Level 7: octagon with blockers; 10: ring around a hole with locks; 11: two halves joined by
// portals.
BENCHMARK(BM_MoveNoDraw)->Arg(7)->Arg(10)->Arg(11)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveNullRenderer)->Arg(7)->Arg(10)->Arg(11)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
