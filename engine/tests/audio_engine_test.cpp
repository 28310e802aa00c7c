// A backend installed once the game runs (the desktop's audio device, opened after the first
// frame) takes over the music asked for before, in the state it was left in.
#include "engine/audio/audio_engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::AudioEngine;
using engine::NullAudioBackend;

TEST(AudioEngine, LateBackendTakesOverTheMusic) {
    struct Case {
        const char* name;
        std::function<void(AudioEngine&)> before;
        std::vector<std::string> history;
    };
    const std::vector<Case> cases = {
        {"playing",
         [](AudioEngine& a) { a.playBackgroundMusic("/m/bg1.mp3"); },
         {"music /m/bg1.mp3 loop=1"}},
        {"played once",
         [](AudioEngine& a) { a.playBackgroundMusic("/m/bg2.mp3", false); },
         {"music /m/bg2.mp3 loop=0"}},
        {"paused",
         [](AudioEngine& a) {
             a.playBackgroundMusic("/m/bg1.mp3");
             a.pauseBackgroundMusic();
         },
         {"music /m/bg1.mp3 loop=1", "pauseMusic"}},
        {"resumed",
         [](AudioEngine& a) {
             a.playBackgroundMusic("/m/bg1.mp3");
             a.pauseBackgroundMusic();
             a.resumeBackgroundMusic();
         },
         {"music /m/bg1.mp3 loop=1"}},
        {"stopped",
         [](AudioEngine& a) {
             a.playBackgroundMusic("/m/bg1.mp3");
             a.stopBackgroundMusic();
         },
         {}},
    };
    AudioEngine& audio = AudioEngine::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        audio.setBackend(nullptr);
        audio.stopBackgroundMusic();
        c.before(audio);
        audio.setLateBackend(std::make_unique<NullAudioBackend>());
        ASSERT_NE(audio.nullBackend(), nullptr);
        EXPECT_EQ(audio.nullBackend()->history(), c.history);
    }
    // A backend set the ordinary way starts silent.
    audio.playBackgroundMusic("/m/bg1.mp3");
    audio.setBackend(nullptr);
    EXPECT_TRUE(audio.nullBackend()->history().empty());
    audio.stopBackgroundMusic();
}

// A long session plays effects on the null backend for hours: what it remembers stays bounded
// and always ends with the latest calls.
TEST(AudioEngine, NullBackendHistoryStaysBoundedAndRecent) {
    NullAudioBackend backend;
    const std::size_t calls = 10 * NullAudioBackend::kHistoryKept + 7;
    for (std::size_t i = 0; i < calls; ++i) backend.playEffect("/s/" + std::to_string(i) + ".mp3");
    const std::vector<std::string>& history = backend.history();
    EXPECT_GE(history.size(), NullAudioBackend::kHistoryKept);
    EXPECT_LE(history.size(), 2 * NullAudioBackend::kHistoryKept);
    EXPECT_EQ(history.back(), "effect /s/" + std::to_string(calls - 1) + ".mp3");
    EXPECT_EQ(history[history.size() - 2], "effect /s/" + std::to_string(calls - 2) + ".mp3");
}

}  // namespace
