#pragma once
// The player's profile. Every value lives in the engine's settings store under a fixed key and is
// read from and written to it at once (nothing is cached), so every GameData object agrees.
//
// Main thread only: a setter called from another thread (the host's) is posted to the main-thread
// queue and takes effect when the queue is drained, in the order the calls were made.

#include <cstdint>
#include <string>

#include "data/level_item.h"
#include "engine/io/settings_store.h"

namespace data {

class GameData {
public:
    static constexpr int kMaxLives = 5;
    static constexpr int kLifeRefillSeconds = 1500;

    // Changes that belong together (a purchase and its price, a won level and its reward) made
    // while a Change lives are stored in one commit when it ends: a kill or a full disk never
    // keeps some of them without the others. Main thread only, like the setters it groups.
    using Change = engine::SettingsStore::Batch;

    // The profile, made on the first call and never destroyed.
    static GameData* getInstance();

    virtual ~GameData();
    // The level records; the plain profile holds none (data::CandyGameData does).
    virtual LevelList getLevels();

    // Integers under any key, default 0.
    int getInt(const std::string& key);
    void setInt(const std::string& key, int value);

    // Lives, 0..5 ("life", default 5). Dropping below full starts the refill clock.
    int getLifeCount();
    void setLifeCount(int count);
    void addLifeCount(int delta);
    // Adds the lives earned since the refill clock started, keeping the part of an interval
    // already waited. A clock that went backwards restarts the interval instead.
    void updateLifeCount();

    // Seconds since the epoch from which the next life is counted ("lst", default 0).
    int getLifeShortageTime();
    void setLifeShortageTime(int seconds);
    // Seconds since the refill interval began; negative when the clock went back past its start
    // (updateLifeCount then restarts it from now).
    int64_t secondsIntoLifeRefill();
    // Seconds until the next life as the level map shows it, 1..1500.
    int secondsToNextLife();
    // A whole interval has passed since it began: updateLifeCount gives the lives it earned.
    bool isLifeDue() { return secondsIntoLifeRefill() >= kLifeRefillSeconds; }

    // Coins ("coins", default 50). No lower bound here: buyers check the balance first.
    int getCoinsCount();
    void setCoinsCount(int coins);
    void addCoinsCount(int delta);

    // The level being played or last chosen ("level", default 1).
    int getCurrentLevel();
    void setCurrentLevel(int level);
    // The highest level unlocked ("ml", default 1).
    int getMaxLevel();
    void setMaxLevel(int level);

    // Best score of a level ("score%d", 0 = none). Stores what it is given; callers pass better
    // scores only.
    int getLevelMaxScore(int level);
    void setLevelMaxScore(int level, int score);

    // Whether a level's result was shared ("lvs_%d", default false).
    bool isLevelShared(int level);
    void setIsLevelShared(int level, bool shared);

    // Whether a booster's introduction was shown ("prop_intro_%d", default false).
    bool isPropIntroed(int propId);
    void setPropIntroed(int propId, bool introed);

    // Switches, all on by default: "music", "sound", "notify".
    bool isMusicOn();
    void setMusicOn(bool on);
    bool isSoundOn();
    void setSoundOn(bool on);
    bool isNotify();
    void setNotify(bool on);

    // Tutorial level ("gl", default 0): a level shows its guide only when its number is greater.
    int getGuideLevel();
    void setGuideLevel(int level);

protected:
    GameData() = default;

private:
    static GameData* sInstance;
};

}  // namespace data
