#include "level_run.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "base/clock.h"
#include "base/random_seed.h"
#include "base/resources.h"
#include "data/candy_game_data.h"
#include "data/game_data.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "engine/platform/headless/headless_driver.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture.h"
#include "engine/scene/director.h"
#include "greedy_policy.h"
#include "play/game_scene.h"
#include "play/level_end.h"

namespace lab {
namespace {

using play::GameScene;

constexpr int64_t kEpoch = 1798000000;
constexpr double kOpenLimit = 60;  // virtual seconds for the intro
constexpr double kMoveLimit = 90;  // for one move with its cascade and the settle
constexpr int kMaxActions = 600;   // swaps tried, refused ones included

// The closing dialogs, recorded instead of shown: a win, a loss, or the offer to continue (a
// loss, since the player never buys moves).
class Outcome : public play::LevelEndDialogs {
public:
    void openWin(GameScene&, int) override { result_ = 1; }
    void openFail(GameScene&) override { result_ = 0; }
    void openContinue(GameScene&, int type, board::LevelState*) override {
        if (type == 2) result_ = 0;
    }
    void reset() { result_ = -1; }
    int result() const { return result_; }

private:
    int result_ = -1;
};

// The level's own goal is met (the score condition aside).
bool goalMet(const GameScene& s) {
    switch (s.levelKind()) {
        case 2:
            return s.goals().iceLeft == 0;
        case 3:
            return s.goals().fruitLeft[0] <= 0 && s.goals().fruitLeft[1] <= 0;
        case 5:
            return s.goals().targetLeft[0] <= 0 && s.goals().targetLeft[1] <= 0 &&
                   s.goals().targetLeft[2] <= 0;
        default:
            return s.goals().score >= s.levelItem->onestar;
    }
}

// What the scene was doing when a run gave up on it.
void describe(const GameScene& s, RunResult& r) {
    std::snprintf(
        r.why, sizeof r.why,
        "poping %d isFinish %d finishJudged %d bonusPhase %d leftStep %d lefttime %d falling %zu "
        "noSolution %d",
        s.poping, s.isFinish, s.finishJudged, s.bonusPhase, s.goals().movesLeft,
        s.goals().secondsLeft, s.fallingPieces.size(), s.noSolutionCount);
}

}  // namespace

struct LabSession::State {
    std::filesystem::path dir;
    std::unique_ptr<engine::HeadlessDriver> driver;
    Outcome* outcome = nullptr;
    long levelSeed = 0;
    double runStart = 0;
};

LabSession::LabSession(const std::string& assetRoot) : state_(std::make_unique<State>()) {
    engine::setLogSink([](engine::LogPriority, const std::string&, const std::string&) {});
    engine::Director::getInstance().reset();
    state_->dir =
        std::filesystem::temp_directory_path() / ("brisk-lab-" + std::to_string(::getpid()));
    std::filesystem::remove_all(state_->dir);
    std::filesystem::create_directories(state_->dir);
    engine::FileUtils::getInstance().setWritablePath(state_->dir.string());
    engine::SettingsStore::getInstance().open((state_->dir / "settings.db").string());
    base::setUpResources(assetRoot, "en");
    data::CandyGameData::getInstance()->reload();
    State* st = state_.get();
    // A fixed day for every run; the run's seed, not the clock, seeds the level's random source.
    base::setClockOverride([st] {
        return kEpoch +
               static_cast<int64_t>(engine::Director::getInstance().getTotalTime() - st->runStart);
    });
    base::setLevelSeedSource([st] { return st->levelSeed; });
    data::GameData::getInstance()->setGuideLevel(999);  // the player needs no tutorial
    auto outcome = std::make_unique<Outcome>();
    state_->outcome = outcome.get();
    play::setLevelEndDialogs(std::move(outcome));
    state_->driver = std::make_unique<engine::HeadlessDriver>(engine::Size{640, 1136});
}

LabSession::~LabSession() {
    play::setLevelEndDialogs(nullptr);
    engine::Director::getInstance().reset();
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();
    base::setClockOverride({});
    base::setLevelSeedSource({});
    engine::SettingsStore::getInstance().close();
    std::error_code ec;
    std::filesystem::remove_all(state_->dir, ec);
    engine::setLogSink({});
}

int LabSession::levelCount() const {
    return static_cast<int>(data::CandyGameData::getInstance()->getLevels().size()) - 1;
}

RunResult LabSession::play(int level, int seed, const PlayerModel& player) {
    RunResult r;
    r.level = level;
    r.seed = seed;
    r.player = playerIndex(player.name);
    engine::HeadlessDriver& driver = *state_->driver;
    Outcome& outcome = *state_->outcome;
    outcome.reset();

    // Nothing of the previous run may act in this one (timers, actions, the clock).
    engine::Director::getInstance().reset();
    engine::Director::getInstance().setFrameSize(engine::Size{640, 1136});
    // A player who has just unlocked the level, with every life.
    data::GameData* profile = data::GameData::getInstance();
    profile->setMaxLevel(level);
    profile->setLifeCount(5);
    profile->setCurrentLevel(level);
    // The run's seed decides every random choice: the board's fill and refills, and the level's
    // lrand48() stream (the bear, the shuffle's timing).
    state_->levelSeed =
        static_cast<long>((uint64_t(seed) * 0x9E3779B97F4A7C15ull + uint64_t(level)) >> 17);
    state_->runStart = engine::Director::getInstance().getTotalTime();
    engine::Random::shared().seed(static_cast<uint64_t>(seed) * 2654435761u + uint64_t(level));
    std::mt19937 rng(uint32_t(seed * 7919 + level));

    GameScene::setMapOverride("");
    engine::RefPtr<engine::Scene> next = GameScene::scene();
    GameScene* s = nullptr;
    if (next)
        for (auto& c : next->getChildren())
            if (auto* g = dynamic_cast<GameScene*>(c.get())) s = g;
    if (!s || !s->levelItem || !s->tileMap) {
        r.fault = 1;
        return r;
    }
    engine::Director::getInstance().replaceScene(next);
    driver.step();
    auto ready = [&] { return outcome.result() >= 0 || s->isInputAccepted() || s->isFinish; };
    if (!driver.runUntil(ready, kOpenLimit)) {
        r.fault = 1;
        return r;
    }
    const data::LevelItem& item = *s->levelItem;
    r.kind = item.stageType;
    const bool timed = item.stageType == data::LevelItem::kTimed;
    auto noteGoal = [&] {
        if (r.movesLeftAtGoal >= 0 || !goalMet(*s)) return;
        r.movesLeftAtGoal = timed ? s->goals().secondsLeft : s->goals().movesLeft;
        r.movesToGoal = r.movesPlayed;
    };
    int actions = 0, refusedInRow = 0;
    bool looked = false;  // the player has had the pause before this move
    while (outcome.result() < 0) {
        if (s->isFinish || !s->isInputAccepted()) {
            // The level is closing (bonus, banner) or the board is busy: let it run.
            if (!driver.runUntil([&] { return outcome.result() >= 0 || s->isInputAccepted(); },
                                 kMoveLimit)) {
                r.fault = 2;
                break;
            }
            continue;
        }
        if (!looked && player.secondsPerMove > 0) {
            // A person looks before moving; on a timed level the clock runs meanwhile.
            driver.advance(player.secondsPerMove);
            looked = true;
            continue;
        }
        looked = false;
        BoardView board = readBoard(*s);
        std::optional<Swap> pick = choose(player, board, rng);
        if (!pick || ++actions > kMaxActions) {
            // No move seen: the game's own search reshuffles such a board; give it a moment.
            if (!pick && actions <= kMaxActions) {
                driver.advance(1.0);
                if (++refusedInRow < 30) continue;
            }
            r.fault = 2;
            break;
        }
        const int stepBefore = s->goals().movesLeft, scoreBefore = s->goals().score;
        engine::Vec2 from =
            s->pieceLayer->convertToWorldSpace(GameScene::xyToBoxPos(pick->x, pick->y));
        driver.drag(from, from + engine::Vec2(36.0f * float(pick->dx), 36.0f * float(pick->dy)), 4);
        driver.step();
        if (!driver.runUntil(
                [&] { return outcome.result() >= 0 || s->isInputAccepted() || s->isFinish; },
                kMoveLimit)) {
            r.fault = 2;
            break;
        }
        bool counted = timed ? s->goals().score != scoreBefore : s->goals().movesLeft != stepBefore;
        if (counted) {
            ++r.movesPlayed;
            refusedInRow = 0;
        } else if (++refusedInRow >= 30) {
            r.fault = 2;
            break;
        }
        noteGoal();
    }
    noteGoal();
    if (r.fault) describe(*s, r);
    r.score = s->goals().score;
    r.won = outcome.result() == 1;
    if (r.won)
        r.stars = s->goals().score >= item.threestar ? 3 : s->goals().score >= item.twostar ? 2 : 1;
    if (!r.won) r.movesLeftAtGoal = -1;
    return r;
}

}  // namespace lab
