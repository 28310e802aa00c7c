// The SDL2_mixer backend on SDL's dummy driver (a silent device that still mixes), and the
// fallback to the null backend when no device opens.

#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio_backend_factory.h"
#include "engine/audio/sdl_mixer/sdl_mixer_audio_backend.h"
#include "engine/base/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Writes the low byte first, as WAV requires: 0x1234 becomes 34 12. put32 builds on it by writing
// the low half first.
void put16(std::ofstream& out, uint16_t v) {
    out.put(char(v & 0xff)).put(char(v >> 8));
}
void put32(std::ofstream& out, uint32_t v) {
    put16(out, uint16_t(v & 0xffff));
    put16(out, uint16_t(v >> 16));
}

// A mono 16-bit PCM WAV of a 440 Hz tone.
void writeToneWav(const fs::path& path, double seconds) {
    const uint32_t rate = 22050;
    // Ten seconds give 220500 frames of two bytes each.
    const uint32_t frames = uint32_t(seconds * rate);
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own eight bytes: the 44-byte header contributes 36, plus the
    // samples.
    put32(out, 36 + frames * 2);
    out.write("WAVEfmt ", 8);
    // Length of the format block, which the next six fields fill.
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, rate);
    // Bytes per second, then bytes per frame and bits per sample; all three follow from one 16-bit
    // channel.
    put32(out, rate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        // An amplitude of 8000 fits well within 16 bits. Going through int16_t keeps the bit
        // pattern of negative samples.
        put16(out, uint16_t(int16_t(8000 * std::sin(2 * M_PI * 440 * i / rate))));
    }
}

// Gives each test the dummy driver, a playable file, an undecodable one and a path with no file,
// and collects the lines logged under "Audio" so that tests can count them.
class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The process id keeps test processes running side by side out of each other's files.
        dir_ = fs::temp_directory_path() / ("brisk_audio_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        tone_ = (dir_ / "tone.wav").string();
        // Long enough to be still playing when a loaded machine gets round to checking it.
        writeToneWav(tone_, 10.0);
        garbage_ = (dir_ / "garbage.wav").string();
        std::ofstream(garbage_) << "this is not a sound file at all";
        // Only the name is made; nothing is written there.
        missing_ = (dir_ / "missing.wav").string();
        setLogSink([this](LogPriority, const std::string& tag, const std::string& line) {
            if (tag == "Audio") lines_.push_back(line);
        });
    }
    void TearDown() override {
        // The sink captures this fixture, so it has to be removed before the fixture goes away.
        setLogSink({});
        fs::remove_all(dir_);
    }

    // ASSERT macros need a function returning void, so this only records a failure; each test
    // asserts the pointer itself before using it.
    std::unique_ptr<SdlMixerAudioBackend> openDummy() {
        std::string error;
        auto backend = SdlMixerAudioBackend::open(&error);
        EXPECT_TRUE(backend) << error;
        return backend;
    }

    fs::path dir_;
    std::string tone_, garbage_, missing_;
    std::vector<std::string> lines_;
};

TEST_F(SdlAudioTest, DummyDriverOpensWithTheCompressedDecoders) {
    auto backend = openDummy();
    ASSERT_TRUE(backend);
    EXPECT_EQ(backend->driverName(), "dummy");
    int wanted = MIX_INIT_MP3 | MIX_INIT_OGG;
    // Mix_Init(0) loads nothing and returns the decoders already loaded.
    EXPECT_EQ(Mix_Init(0) & wanted, wanted);
    EXPECT_TRUE(lines_.empty());
}

TEST_F(SdlAudioTest, EffectsPlayOnChannelsFromOneCachedChunk) {
    auto backend = openDummy();
    ASSERT_TRUE(backend);
    unsigned first = backend->playEffect(tone_);
    unsigned second = backend->playEffect(tone_);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    // Subtracting one turns the returned id back into the mixer's channel number.
    EXPECT_TRUE(Mix_Playing(int(first) - 1));
    // Two plays of the same path share one chunk.
    EXPECT_EQ(backend->cachedEffectCount(), 1u);

    backend->pauseAllEffects();
    EXPECT_TRUE(Mix_Paused(int(first) - 1));
    backend->resumeAllEffects();
    EXPECT_FALSE(Mix_Paused(int(first) - 1));
    backend->stopAllEffects();
    // With -1, Mix_Playing returns the number of channels in use.
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_TRUE(lines_.empty());
}

// A cascade fires many effects in one frame; none may be dropped for want of a channel.
TEST_F(SdlAudioTest, ABurstOfEffectsGetsMoreChannels) {
    auto backend = openDummy();
    ASSERT_TRUE(backend);
    backend->preloadEffect(tone_);
    // Forty effects outgrow the first 16 channels: the 17th raises the pool to 32 and the 33rd to
    // 64. The tone lasts ten seconds, so early ones should still be playing when the total is
    // checked.
    for (int i = 0; i < 40; ++i) EXPECT_NE(backend->playEffect(tone_), 0u) << i;
    EXPECT_EQ(Mix_Playing(-1), 40);
}

TEST_F(SdlAudioTest, MusicPlaysPausesAndStops) {
    auto backend = openDummy();
    ASSERT_TRUE(backend);
    backend->playBackgroundMusic(tone_, true);
    EXPECT_TRUE(backend->isBackgroundMusicPlaying());
    backend->pauseBackgroundMusic();
    EXPECT_TRUE(Mix_PausedMusic());
    // Pausing does not end playback, so the backend still reports music as playing;
    // Mix_PausedMusic tells the two states apart.
    EXPECT_TRUE(backend->isBackgroundMusicPlaying());
    backend->resumeBackgroundMusic();
    EXPECT_FALSE(Mix_PausedMusic());
    // A second track replaces the first.
    backend->playBackgroundMusic(tone_, false);
    EXPECT_TRUE(backend->isBackgroundMusicPlaying());
    backend->stopBackgroundMusic();
    EXPECT_FALSE(backend->isBackgroundMusicPlaying());
}

TEST_F(SdlAudioTest, MissingOrUndecodableFilesLogOneLineAndPlayNothing) {
    auto backend = openDummy();
    ASSERT_TRUE(backend);
    for (const std::string& path : {missing_, garbage_}) {
        SCOPED_TRACE(path);
        // Cleared before each call so that the count covers that call alone.
        lines_.clear();
        EXPECT_EQ(backend->playEffect(path), 0u);
        ASSERT_EQ(lines_.size(), 1u);
        EXPECT_NE(lines_[0].find(path), std::string::npos) << lines_[0];

        lines_.clear();
        // The failed load above was not cached, so preloading tries again and logs its own line.
        backend->preloadEffect(path);
        EXPECT_EQ(lines_.size(), 1u);

        lines_.clear();
        // Good music is started first, so the check shows that a failed track also ends the
        // previous one.
        backend->playBackgroundMusic(tone_, true);
        backend->playBackgroundMusic(path, true);
        EXPECT_FALSE(backend->isBackgroundMusicPlaying());
        ASSERT_EQ(lines_.size(), 1u);
        EXPECT_NE(lines_[0].find(path), std::string::npos) << lines_[0];
    }
    // Neither bad file left a cache entry, and the backend can still play a good one.
    EXPECT_EQ(backend->cachedEffectCount(), 0u);
    EXPECT_NE(backend->playEffect(tone_), 0u);
}

// A driver name, whether the mixer backend should result from it, and how the single log line
// should begin. The text after the opening bracket is SDL's own, so it is not compared.
struct FactoryCase {
    const char* driver;
    bool expectMixer;
    const char* logged;
};

TEST_F(SdlAudioTest, FactoryFallsBackToTheNullBackendWhenNoDeviceOpens) {
    const FactoryCase cases[] = {
        {"dummy", true, "SDL_mixer on driver 'dummy'"},
        {"no-such-driver", false, "no audio device ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver);
        // SDL reads this variable when its audio starts. The backend of the previous round is
        // destroyed at the end of the loop body, so each round starts audio anew.
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        lines_.clear();
        std::unique_ptr<AudioBackend> backend = createBestAudioBackend();
        ASSERT_TRUE(backend);
        EXPECT_EQ(dynamic_cast<SdlMixerAudioBackend*>(backend.get()) != nullptr, c.expectMixer);
        EXPECT_EQ(dynamic_cast<NullAudioBackend*>(backend.get()) != nullptr, !c.expectMixer);
        ASSERT_EQ(lines_.size(), 1u);
        // rfind with position 0 can match only at the start, which makes this a prefix check.
        EXPECT_EQ(lines_[0].rfind(c.logged, 0), 0u) << lines_[0];
        // Whatever was chosen keeps working for the caller.
        backend->playEffect(tone_);
        backend->playBackgroundMusic(tone_, true);
        backend->stopBackgroundMusic();
    }
}

// The engine keeps running on whatever the factory picked.
TEST_F(SdlAudioTest, AudioEngineRunsOnTheChosenBackend) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    AudioEngine::getInstance().setBackend(createBestAudioBackend());
    AudioEngine::getInstance().playEffect(tone_);
    ASSERT_NE(AudioEngine::getInstance().nullBackend(), nullptr);
    // The backend was installed just before, so its history holds only this one effect.
    EXPECT_EQ(AudioEngine::getInstance().nullBackend()->history().size(), 1u);

    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioEngine::getInstance().setBackend(createBestAudioBackend());
    EXPECT_EQ(AudioEngine::getInstance().nullBackend(), nullptr);
    EXPECT_NE(AudioEngine::getInstance().playEffect(tone_), 0u);
    // The engine is a singleton that outlives the test. Passing null closes the SDL backend now
    // and leaves a recording backend for whatever runs next.
    AudioEngine::getInstance().setBackend(nullptr);
}

}  // namespace
}  // namespace engine
