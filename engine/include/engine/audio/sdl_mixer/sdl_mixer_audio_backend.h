#pragma once
// The desktop audio backend on SDL2_mixer.
//   implemented: background music (WAV, MP3, OGG; loop or once; pause, resume, stop), effects
//                on mixer channels (play, pause all, resume all, stop all), a cache of decoded
//                effects filled by preload or the first play; more channels when all are busy.
//   not implemented: volume, per-effect stop, pitch, panning, streaming effects.
//   null twin: engine::NullAudioBackend (engine/audio_engine.h), chosen by
//                createBestAudioBackend() when no device opens.
// Main thread only. A file that is missing or cannot be decoded logs one line and plays nothing.

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/audio_engine.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class SdlMixerAudioBackend : public AudioBackend {
public:
    // Opens SDL's audio subsystem and the mixer device; nullptr when either fails, with the
    // reason in `error` when given. Logs nothing itself; createBestAudioBackend() does.
    static std::unique_ptr<SdlMixerAudioBackend> open(std::string* error = nullptr);
    ~SdlMixerAudioBackend() override;
    SdlMixerAudioBackend(const SdlMixerAudioBackend&) = delete;
    SdlMixerAudioBackend& operator=(const SdlMixerAudioBackend&) = delete;

    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    // True from play until stop or the end of the music; still true while paused, as with the
    // null backend.
    bool isBackgroundMusicPlaying() const override;
    // The mixer channel + 1; 0 when the effect could not play.
    unsigned playEffect(const std::string& path) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& path) override;

    // The SDL audio driver in use ("pulseaudio", "alsa", "dummy" ...).
    const std::string& driverName() const { return driver_; }
    // Effects decoded and kept.
    size_t cachedEffectCount() const { return effects_.size(); }

private:
    SdlMixerAudioBackend() = default;
    Mix_Chunk* effect(const std::string& path);

    std::string driver_;
    std::unordered_map<std::string, Mix_Chunk*> effects_;
    Mix_Music* music_ = nullptr;
    int channels_ = 0;
};

}  // namespace engine
