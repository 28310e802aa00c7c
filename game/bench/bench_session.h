#pragma once
// What the game benchmarks share: a fresh profile on the built asset tree with a headless driver,
// a level opened and run until it takes input, and the first swap that makes a line.
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>

#include "base/clock.h"
#include "base/resources.h"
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
#include "play/game_scene.h"

namespace bench {

using play::Candy;
using play::GameScene;

// A fresh profile in a temporary folder, the built asset tree, a quiet log.
class Session {
public:
    Session() {
        engine::setLogSink([](engine::LogPriority, const std::string&, const std::string&) {});
        engine::Director::getInstance().reset();
        dir_ =
            std::filesystem::temp_directory_path() / ("brisk-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        engine::FileUtils::getInstance().setWritablePath(dir_.string());
        engine::SettingsStore::getInstance().open((dir_ / "settings.db").string());
        base::setUpResources(BRISK_RUNTIME_DIR, "en");
        data::CandyGameData::getInstance()->reload();
        base::setClockOverride([] {
            return int64_t{1798000000} +
                   static_cast<int64_t>(engine::Director::getInstance().getTotalTime());
        });
        data::GameData::getInstance()->setGuideLevel(999);
        engine::Random::shared().seed(7);
        driver_ = std::make_unique<engine::HeadlessDriver>(engine::Size{640, 1136});
    }
    ~Session() {
        engine::Director::getInstance().setRenderer(nullptr);
        engine::Director::getInstance().reset();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        base::setClockOverride({});
        engine::SettingsStore::getInstance().close();
        std::filesystem::remove_all(dir_);
        engine::setLogSink({});
    }

    GameScene* open(int level) {
        data::GameData::getInstance()->setCurrentLevel(level);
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
        return driver_->runUntil([this] { return scene_->isInputAccepted() || scene_->isFinish; },
                                 limit);
    }

    engine::HeadlessDriver& driver() { return *driver_; }
    GameScene* scene() { return scene_; }

private:
    std::filesystem::path dir_;
    std::unique_ptr<engine::HeadlessDriver> driver_;
    GameScene* scene_ = nullptr;
};

// The colour listed in each cell (0 for none or no colour), to try swaps on.
using Colours = std::array<std::array<int, 9>, 9>;

inline Colours coloursOf(const GameScene& s) {
    Colours out{};
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            const Candy* c = s.candyAt(x, y);
            out[x][y] = c && c->piece().isBasicType() ? c->piece().type : 0;
        }
    return out;
}

inline int typeAt(const Colours& colours, int x, int y) {
    return x >= 0 && x < 9 && y >= 0 && y < 9 ? colours[x][y] : 0;
}

inline bool lineThrough(const Colours& colours, int x, int y, int k) {
    if (k == 0) return false;
    auto run = [&](int dx, int dy) {
        int n = 0;
        for (int i = 1; typeAt(colours, x + dx * i, y + dy * i) == k; ++i) ++n;
        return n;
    };
    return run(-1, 0) + run(1, 0) >= 2 || run(0, -1) + run(0, 1) >= 2;
}

inline bool isSpecial(const Candy* c) {
    return c->piece().power >= play::POWER_BZ && c->piece().power <= play::POWER_H;
}

// The first swap, in board order, that makes a line or sets off specials.
inline bool findSwap(GameScene* s, Candy*& a, Candy*& b) {
    Colours colours = coloursOf(*s);
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y)
            for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                Candy* p = s->candyAt(x, y);
                Candy* q = s->candyAt(x + dx, y + dy);
                if (!p || !q || !p->piece().canMove() || !q->piece().canMove() ||
                    !s->isObjectValid(p) || !s->isObjectValid(q))
                    continue;
                bool fires = (isSpecial(p) && isSpecial(q)) ||
                             (p->piece().power == play::POWER_CS && q->piece().isBasicType()) ||
                             (q->piece().power == play::POWER_CS && p->piece().isBasicType());
                // Try the exchange on the colours, then put it back.
                std::swap(colours[x][y], colours[x + dx][y + dy]);
                bool line = lineThrough(colours, x, y, colours[x][y]) ||
                            lineThrough(colours, x + dx, y + dy, colours[x + dx][y + dy]);
                std::swap(colours[x][y], colours[x + dx][y + dy]);
                if (fires || line) {
                    a = p;
                    b = q;
                    return true;
                }
            }
    return false;
}

}  // namespace bench
