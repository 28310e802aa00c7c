// The player profile on the real settings store: defaults, the life rules and the refill clock,
// per-level values, the sound switches, host-thread calls and durability across a process restart.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "data/game_data.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/base/task_queue.h"
#include "engine/io/settings_store.h"
#include "services/sound.h"

namespace {

// Runs the GameData singleton against a real settings file, with the clock replaced by a number
// the test controls. Each test gets an empty database in its own directory; values go in through
// the profile or straight into the store and are read back through the other. Calls on the test's
// own thread apply at once, because SetUp binds the main queue to it, while calls from another
// thread wait for a drain. The life tests move the clock by hand, and the last ones cover a
// process that ends without closing the store and the sound switches.
constexpr int64_t kNow = 1'700'000'000;

class ProfileTest : public ::testing::Test {
protected:
    // The queue is bound and drained before the store opens, so work left over from an earlier
    // test cannot land in this test's database.
    void SetUp() override {
        engine::mainThreadQueue().bindToCurrentThread();
        engine::mainThreadQueue().drain();
        // The process id and test name keep runs in parallel processes apart.
        dir_ = std::filesystem::temp_directory_path() /
               ("brisk_profile_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        ASSERT_TRUE(store().open(dbPath()));
        now_ = kNow;
        // Reads now_ on every call, so a test moves time by changing that member. It captures the
        // fixture, which is why TearDown has to take it out again.
        base::setClockOverride([this] { return now_; });
    }
    // The clock and the log sink refer to objects owned by the test, so both are reset before
    // those go away. The store is closed before its directory is deleted.
    void TearDown() override {
        base::setClockOverride({});
        engine::setLogSink({});
        store().close();
        std::filesystem::remove_all(dir_);
    }

    static engine::SettingsStore& store() { return engine::SettingsStore::getInstance(); }
    std::string dbPath() const { return (dir_ / "profile.db").string(); }
    data::GameData& gd() { return *data::GameData::getInstance(); }

    std::filesystem::path dir_;
    int64_t now_ = kNow;
};

// No key has been written yet, so each value here is the getter's own default.
TEST_F(ProfileTest, FreshInstallReadsDefaults) {
    EXPECT_EQ(gd().getLifeCount(), 5);
    EXPECT_EQ(gd().getLifeShortageTime(), 0);
    EXPECT_EQ(gd().getCoinsCount(), 50);
    EXPECT_EQ(gd().getCurrentLevel(), 1);
    EXPECT_EQ(gd().getMaxLevel(), 1);
    EXPECT_EQ(gd().getGuideLevel(), 0);
    EXPECT_TRUE(gd().isMusicOn());
    EXPECT_TRUE(gd().isSoundOn());
    EXPECT_TRUE(gd().isNotify());
    for (int level : {0, 1, 270}) {
        EXPECT_EQ(gd().getLevelMaxScore(level), 0);
        EXPECT_FALSE(gd().isLevelShared(level));
    }
    EXPECT_FALSE(gd().isPropIntroed(1));
    EXPECT_TRUE(gd().getLevels().empty());
}

TEST_F(ProfileTest, ValuesLiveUnderTheirStoreKeys) {
    // Other screens and older installs read these keys directly; they must not move.
    gd().setLifeCount(3);
    gd().setCoinsCount(120);
    gd().setCurrentLevel(7);
    gd().setMaxLevel(9);
    gd().setGuideLevel(4);
    gd().setLevelMaxScore(12, 3456);
    gd().setIsLevelShared(12, true);
    gd().setPropIntroed(3, true);
    gd().setMusicOn(false);
    gd().setSoundOn(false);
    gd().setNotify(false);

    // The fallback -1 differs from every expected value, so a missing key cannot pass. The
    // switches below use the opposite value as fallback for the same reason.
    EXPECT_EQ(store().getIntegerForKey("life", -1), 3);
    // Not set directly: dropping from the default five lives to 3 also stored the start of the
    // refill clock.
    EXPECT_EQ(store().getIntegerForKey("lst", -1), int(kNow));
    EXPECT_EQ(store().getIntegerForKey("coins", -1), 120);
    EXPECT_EQ(store().getIntegerForKey("level", -1), 7);
    EXPECT_EQ(store().getIntegerForKey("ml", -1), 9);
    EXPECT_EQ(store().getIntegerForKey("gl", -1), 4);
    EXPECT_EQ(store().getIntegerForKey("score12", -1), 3456);
    EXPECT_TRUE(store().getBoolForKey("lvs_12", false));
    EXPECT_TRUE(store().getBoolForKey("prop_intro_3", false));
    EXPECT_FALSE(store().getBoolForKey("music", true));
    EXPECT_FALSE(store().getBoolForKey("sound", true));
    EXPECT_FALSE(store().getBoolForKey("notify", true));

    // Nothing is cached: a value written behind the profile's back is what it reads next.
    store().setIntegerForKey("coins", 77);
    EXPECT_EQ(gd().getCoinsCount(), 77);
    EXPECT_EQ(gd().getInt("score12"), 3456);
    // The generic accessor and the level score share one key, so a raw write is visible through
    // getLevelMaxScore.
    gd().setInt("score13", 10);
    EXPECT_EQ(gd().getLevelMaxScore(13), 10);
}

// Levels 3, 30 and 300 share their leading digits, which would expose keys matched by prefix.
TEST_F(ProfileTest, BestScoresAndFlagsAreKeptPerLevel) {
    gd().setLevelMaxScore(3, 9000);
    gd().setLevelMaxScore(30, 100);
    gd().setIsLevelShared(30, true);
    EXPECT_EQ(gd().getLevelMaxScore(3), 9000);
    EXPECT_EQ(gd().getLevelMaxScore(30), 100);
    EXPECT_EQ(gd().getLevelMaxScore(300), 0);  // "score3" must not be read for level 300 or 30
    EXPECT_FALSE(gd().isLevelShared(3));
    EXPECT_TRUE(gd().isLevelShared(30));
    // The store keeps what it is given; keeping only better scores is the caller's rule.
    gd().setLevelMaxScore(3, 10);
    EXPECT_EQ(gd().getLevelMaxScore(3), 10);
}

TEST_F(ProfileTest, SetLifeCountClampsToZeroToFive) {
    struct Case {
        int in, stored;
    };
    for (Case c :
         {Case{7, 5}, Case{-2, 0}, Case{0, 0}, Case{5, 5}, Case{3, 3}, Case{INT32_MIN, 0}}) {
        gd().setLifeCount(c.in);
        EXPECT_EQ(gd().getLifeCount(), c.stored) << "setLifeCount(" << c.in << ")";
    }
}

// The refill clock starts when lives drop from full and keeps that start through further losses,
// so losing a second life does not delay the first refill.
TEST_F(ProfileTest, FirstLifeLostStartsTheRefillClock) {
    gd().addLifeCount(-1);
    EXPECT_EQ(gd().getLifeCount(), 4);
    EXPECT_EQ(gd().getLifeShortageTime(), int(kNow));

    now_ += 200;
    gd().addLifeCount(-1);
    EXPECT_EQ(gd().getLifeCount(), 3);
    EXPECT_EQ(gd().getLifeShortageTime(), int(kNow)) << "the clock runs from the first loss";

    // Back to full and down again restarts it.
    gd().addLifeCount(10);
    // 3 + 10 is capped at 5, which counts as full again.
    EXPECT_EQ(gd().getLifeCount(), 5);
    now_ += 50;
    gd().addLifeCount(-5);
    EXPECT_EQ(gd().getLifeCount(), 0);
    // 200 + 50 seconds after the start: the loss from full lives took a new start time.
    EXPECT_EQ(gd().getLifeShortageTime(), int(kNow + 250));
}

// One life comes back per 1500 s and the remainder is kept: 3100 s gives two lives and leaves 100
// s. After 10000 s six are due, 2 + 6 is capped at 5, and the start still moves to 1000 s ago. A
// start in the future is pulled back to now without giving a life.
TEST_F(ProfileTest, UpdateLifeCountRefillsOneLifePerInterval) {
    struct Case {
        const char* what;
        int lives;
        int64_t lstAgo;  // now - "lst"
        int livesAfter;
        int64_t lstAgoAfter;
    };
    const Case cases[] = {
        {"two intervals and a bit", 3, 3100, 5, 100},
        {"just short of one", 4, 1499, 4, 1499},
        {"exactly one", 4, 1500, 5, 0},
        {"many, clamped", 2, 10000, 5, 10000 % 1500},
        {"none yet, from zero", 0, 0, 0, 0},
        {"clock set back a little", 3, -100, 3, 0},
        {"clock set back by hours", 1, -10000, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written straight to the store, because the profile's setter may start the clock itself.
        store().setIntegerForKey("life", c.lives);
        store().setIntegerForKey("lst", int(now_ - c.lstAgo));
        gd().updateLifeCount();
        EXPECT_EQ(gd().getLifeCount(), c.livesAfter);
        EXPECT_EQ(now_ - gd().getLifeShortageTime(), c.lstAgoAfter);
        // The wait is never 0: right after a refill it is a full 1500, and one second short of a
        // refill it is 1.
        EXPECT_GE(gd().secondsToNextLife(), 1);
        EXPECT_LE(gd().secondsToNextLife(), 1500);
    }
}

// With full lives an old start time has no effect and is not rewritten.
TEST_F(ProfileTest, FullLivesIgnoreTheClock) {
    store().setIntegerForKey("lst", 12345);
    gd().updateLifeCount();
    EXPECT_EQ(gd().getLifeCount(), 5);
    EXPECT_EQ(gd().getLifeShortageTime(), 12345);
}

TEST_F(ProfileTest, CountdownToTheNextLife) {
    gd().addLifeCount(-2);
    EXPECT_EQ(gd().secondsToNextLife(), 1500);
    now_ += 1;
    EXPECT_EQ(gd().secondsToNextLife(), 1499);
    // 2200 s have now passed in total: 1500 pay for one life, 3 becoming 4, and 700 count towards
    // the next, leaving 800.
    now_ += 1499 + 700;  // one life is due, 700 s into the next
    gd().updateLifeCount();
    EXPECT_EQ(gd().getLifeCount(), 4);
    EXPECT_EQ(gd().secondsToNextLife(), 800);
    // The start now lies 4300 s in the future, which without a limit would give a wait of 5800 s.
    now_ -= 5000;  // clock set back: the wait never exceeds one interval
    EXPECT_EQ(gd().secondsToNextLife(), 1500);
}

// Spending below zero is allowed, 50 - 70 = -20, but adding past the largest int stops at that
// limit instead of wrapping round to a negative balance.
TEST_F(ProfileTest, CoinsMayGoNegativeButNeverWrap) {
    gd().addCoinsCount(-70);
    EXPECT_EQ(gd().getCoinsCount(), -20);
    gd().setCoinsCount(INT32_MAX - 1);
    gd().addCoinsCount(100);
    EXPECT_EQ(gd().getCoinsCount(), INT32_MAX);
}

// Values another program or an old version stored with the wrong type or out of range.
TEST_F(ProfileTest, WrongTypedValuesAreClampedToTheirRangesWhenRead) {
    struct Case {
        const char* key;
        const char* stored;  // written as text; "" means a real number below
        // Used only when the text is empty. It is spelled out as a long decimal, so 1e300 lies far
        // outside the int range.
        double real;
        int expected;
    };
    const Case cases[] = {
        {"life", "abc", 0, 5},  // no number: the default
        {"life", "-3", 0, 0},
        {"life", "", 1e300, 5},
        {"coins", "", 1e300, INT32_MAX},
        {"coins", "", -1e300, INT32_MIN},
        {"coins", "99999999999", 0, INT32_MAX},
        {"coins", "77", 0, 77},
        {"ml", "-5", 0, 1},
        {"ml", "abc", 0, 1},
        {"level", "0", 0, 1},
        {"gl", "-2", 0, 0},
        {"score4", "-100", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + (*c.stored ? c.stored : std::to_string(c.real)));
        if (*c.stored)
            store().setStringForKey(c.key, c.stored);
        else
            store().setStringForKey(c.key, std::to_string(c.real));
        // Picks the getter by key; the last branch serves "score4".
        int got = std::string(c.key) == "life"    ? gd().getLifeCount()
                  : std::string(c.key) == "coins" ? gd().getCoinsCount()
                  : std::string(c.key) == "ml"    ? gd().getMaxLevel()
                  : std::string(c.key) == "level" ? gd().getCurrentLevel()
                  : std::string(c.key) == "gl"    ? gd().getGuideLevel()
                                                  : gd().getLevelMaxScore(4);
        EXPECT_EQ(got, c.expected);
        // The next row must not see this row's value.
        store().removeKey(c.key);
    }
}

// Changes from another thread are queued, while reads there see the stored value at once. In queue
// order 50 + 25 = 75, then the balance of 50 read earlier is set, then 5 is added, giving 55.
TEST_F(ProfileTest, HostThreadChangesRunOnTheMainThreadInOrder) {
    std::thread host([this] {
        gd().addCoinsCount(25);
        gd().setCoinsCount(gd().getCoinsCount());  // not yet applied: posts the old balance
        gd().addCoinsCount(5);
        gd().setLifeCount(2);
    });
    // After the join all four changes are in the queue, so the drain below applies them together.
    host.join();
    EXPECT_EQ(gd().getCoinsCount(), 50) << "nothing applied before the main thread drains";
    EXPECT_EQ(gd().getLifeCount(), 5);
    engine::mainThreadQueue().drain();
    EXPECT_EQ(gd().getCoinsCount(), 55);
    EXPECT_EQ(gd().getLifeCount(), 2);
    EXPECT_EQ(gd().getLifeShortageTime(), int(kNow));
}

// Forks a child that writes values and leaves through _exit, which runs no destructors or exit
// handlers. What the parent reads afterwards must have reached the file through the setters alone.
TEST_F(ProfileTest, SurvivesAProcessRestart) {
    // Closed before the fork so that the child does not inherit an open database connection.
    store().close();
    pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // A process that sets values and dies without closing anything.
        bool ok = store().open(dbPath());
        data::GameData::getInstance()->addLifeCount(-1);
        data::GameData::getInstance()->addCoinsCount(30);
        data::GameData::getInstance()->setMaxLevel(14);
        data::GameData::getInstance()->setLevelMaxScore(13, 4200);
        data::GameData::getInstance()->setSoundOn(false);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    // The parent waits for the child to end before reopening the file, so it reads finished
    // writes. Status 0 also confirms that the child managed to open the store.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    ASSERT_TRUE(store().open(dbPath()));
    EXPECT_EQ(gd().getLifeCount(), 4);
    // The fork copied the clock override as well, so the child stamped the same fixed time.
    EXPECT_EQ(gd().getLifeShortageTime(), int(kNow));
    EXPECT_EQ(gd().getCoinsCount(), 80);
    EXPECT_EQ(gd().getMaxLevel(), 14);
    EXPECT_EQ(gd().getLevelMaxScore(13), 4200);
    EXPECT_FALSE(gd().isSoundOn());
    EXPECT_TRUE(gd().isMusicOn());
}

// The sound switch controls only effects and the music switch only music; the recorded history
// shows which calls reached the audio engine.
TEST_F(ProfileTest, SoundHelpersFollowTheSwitches) {
    auto& audio = engine::AudioEngine::getInstance();
    // With no backend set, the engine uses the null one, whose history the loop reads.
    audio.setBackend(nullptr);
    std::vector<std::string> logged;
    engine::setLogSink([&](engine::LogPriority, const std::string&, const std::string& line) {
        logged.push_back(line);
    });

    struct Case {
        bool music, sound;
        std::vector<std::string> history;
        const char* musicLog;
    };
    const Case cases[] = {
        {true,
         true,
         {"effect sounds/button_click.wav", "music music/map.mp3 loop=1",
          "music music/win.mp3 loop=0"},
         "playMusic isOn: 1"},
        {false, true, {"effect sounds/button_click.wav"}, "playMusic isOn: 0"},
        {true,
         false,
         {"music music/map.mp3 loop=1", "music music/win.mp3 loop=0"},
         "playMusic isOn: 1"},
        {false, false, {}, "playMusic isOn: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "music " << c.music << " sound " << c.sound);
        gd().setMusicOn(c.music);
        gd().setSoundOn(c.sound);
        audio.nullBackend()->clearHistory();
        logged.clear();
        services::playEffectIfOn("sounds/button_click.wav");
        services::playMusicIfOn("music/map.mp3");
        services::playMusicIfOn("music/win.mp3", false);
        EXPECT_EQ(audio.nullBackend()->history(), c.history);
        // Both music calls log the switch state, even when music is off and nothing is played.
        EXPECT_EQ(std::count(logged.begin(), logged.end(), c.musicLog), 2);
    }
}

}  // namespace
