#include "engine/audio/sdl_mixer/sdl_mixer_audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/base/log.h"

namespace engine {
namespace {

constexpr const char* kTag = "Audio";
constexpr int kFrequency = 44100;
constexpr int kChannelsOut = 2;
constexpr int kChunkFrames = 1024;
constexpr int kFirstMixChannels = 16;
constexpr int kMostMixChannels = 64;

}  // namespace

std::unique_ptr<SdlMixerAudioBackend> SdlMixerAudioBackend::open(std::string* error) {
    auto fail = [error](const std::string& why) -> std::unique_ptr<SdlMixerAudioBackend> {
        if (error) *error = why;
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return fail(std::string("SDL audio: ") + SDL_GetError());
    }
    // Missing decoders only cost those formats; WAV needs none.
    int wanted = MIX_INIT_MP3 | MIX_INIT_OGG;
    int got = Mix_Init(wanted);
    if ((got & wanted) != wanted) {
        ELOGW(kTag, "decoders missing (%s%s): %s", (got & MIX_INIT_MP3) ? "" : "mp3 ",
              (got & MIX_INIT_OGG) ? "" : "ogg", Mix_GetError());
    }
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannelsOut, kChunkFrames) != 0) {
        std::string why = std::string("Mix_OpenAudio: ") + Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(why);
    }
    std::unique_ptr<SdlMixerAudioBackend> backend(new SdlMixerAudioBackend());
    const char* driver = SDL_GetCurrentAudioDriver();
    backend->driver_ = driver ? driver : "";
    backend->channels_ = Mix_AllocateChannels(kFirstMixChannels);
    return backend;
}

SdlMixerAudioBackend::~SdlMixerAudioBackend() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [path, chunk] : effects_) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMixerAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    Mix_HaltMusic();
    if (music_) {
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }
    music_ = Mix_LoadMUS(path.c_str());
    if (!music_) {
        ELOGE(kTag, "%s: cannot play music: %s", path.c_str(), Mix_GetError());
        return;
    }
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
        ELOGE(kTag, "%s: cannot play music: %s", path.c_str(), Mix_GetError());
    }
}

void SdlMixerAudioBackend::stopBackgroundMusic() {
    Mix_HaltMusic();
}
void SdlMixerAudioBackend::pauseBackgroundMusic() {
    Mix_PauseMusic();
}
void SdlMixerAudioBackend::resumeBackgroundMusic() {
    Mix_ResumeMusic();
}
bool SdlMixerAudioBackend::isBackgroundMusicPlaying() const {
    return Mix_PlayingMusic() != 0;
}

Mix_Chunk* SdlMixerAudioBackend::effect(const std::string& path) {
    auto it = effects_.find(path);
    if (it != effects_.end()) return it->second;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        ELOGE(kTag, "%s: cannot load effect: %s", path.c_str(), Mix_GetError());
        return nullptr;
    }
    effects_.emplace(path, chunk);
    return chunk;
}

unsigned SdlMixerAudioBackend::playEffect(const std::string& path) {
    Mix_Chunk* chunk = effect(path);
    if (!chunk) return 0;
    int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel < 0 && channels_ < kMostMixChannels) {
        // Every channel busy: a burst of effects (a cascade) gets more rather than silence.
        channels_ = Mix_AllocateChannels(std::min(channels_ * 2, kMostMixChannels));
        channel = Mix_PlayChannel(-1, chunk, 0);
    }
    if (channel < 0) {
        ELOGW(kTag, "%s: no free channel: %s", path.c_str(), Mix_GetError());
        return 0;
    }
    return static_cast<unsigned>(channel) + 1;
}

void SdlMixerAudioBackend::pauseAllEffects() {
    Mix_Pause(-1);
}
void SdlMixerAudioBackend::resumeAllEffects() {
    Mix_Resume(-1);
}
void SdlMixerAudioBackend::stopAllEffects() {
    Mix_HaltChannel(-1);
}
void SdlMixerAudioBackend::preloadEffect(const std::string& path) {
    (void)effect(path);
}

}  // namespace engine
