#pragma once
// The browser's audio backend on Web Audio.
//   implemented: background music (one at a time; play, loop, pause, resume, stop) through a
//                media element, effects decoded once into AudioBuffers of an AudioContext and
//                played on their own source nodes (pause, resume and stop all), preloading
//                effects. Sounds come from the preloaded file system. The context is made at
//                the first effect or once the page is idle, never before the first frame.
//                Browsers keep audio silent until the player first touches the page; the
//                context resumes then.
//   not implemented: per-effect stop or volume, music cross-fades.
//   null twin: engine::NullAudioBackend, chosen when the page has no AudioContext.

#include <memory>
#include <string>

#include "engine/audio/audio_engine.h"

namespace engine {

class WebAudioBackend : public AudioBackend {
public:
    // The backend, or nullptr when the page has no Web Audio.
    static std::unique_ptr<WebAudioBackend> open();
    ~WebAudioBackend() override;

    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override { return playing_; }
    unsigned playEffect(const std::string& path) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& path) override;

private:
    WebAudioBackend() = default;
    bool playing_ = false;
    unsigned nextId_ = 1;
};

}  // namespace engine
