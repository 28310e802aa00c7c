/*
 * Plays one music track and overlapping effects through SDL2_mixer, called by the function
 * pointers mixerLibrary() hands out. open() checks for the library and the audio device, so the
 * other functions use both without asking again, and the destructor undoes its steps. Effects are
 * loaded once per path and kept in effects_ until the destructor; music is loaded anew for each
 * play and held in music_.
 */
#include "engine/audio/sdl_mixer/sdl_mixer_audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/base/log.h"
#include "mixer_library.h"

namespace engine {
namespace {

constexpr const char* kTag = "Audio";
constexpr int kFrequency = 44100;
constexpr int kChannelsOut = 2;
constexpr int kChunkFrames = 1024;
// The channel count starts here and doubles when a burst fills it: 16, 32, 64, and after that an
// effect with no free channel is dropped.
constexpr int kFirstMixChannels = 16;
constexpr int kMostMixChannels = 64;

// Valid once open() has succeeded, which every other member function follows.
const MixerLibrary& mix() {
    return *mixerLibrary(nullptr);
}

}  // namespace

std::unique_ptr<SdlMixerAudioBackend> SdlMixerAudioBackend::open(std::string* error) {
    auto fail = [error](const std::string& why) -> std::unique_ptr<SdlMixerAudioBackend> {
        if (error) *error = why;
        return nullptr;
    };
    std::string missing;
    if (!mixerLibrary(&missing)) return fail("SDL_mixer: " + missing);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return fail(std::string("SDL audio: ") + SDL_GetError());
    }
    // Missing decoders only cost those formats; WAV needs none.
    int wanted = MIX_INIT_MP3 | MIX_INIT_OGG;
    int got = mix().Init(wanted);
    if ((got & wanted) != wanted) {
        ELOGW(kTag, "decoders missing (%s%s): %s", (got & MIX_INIT_MP3) ? "" : "mp3 ",
              (got & MIX_INIT_OGG) ? "" : "ogg", SDL_GetError());
    }
    if (mix().OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannelsOut, kChunkFrames) != 0) {
        // Copied before the clean-up below, whose calls may replace SDL's error text.
        std::string why = std::string("Mix_OpenAudio: ") + SDL_GetError();
        mix().Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(why);
    }
    std::unique_ptr<SdlMixerAudioBackend> backend(new SdlMixerAudioBackend());
    const char* driver = SDL_GetCurrentAudioDriver();
    backend->driver_ = driver ? driver : "";
    backend->channels_ = mix().AllocateChannels(kFirstMixChannels);
    return backend;
}

SdlMixerAudioBackend::~SdlMixerAudioBackend() {
    // Playback stops before the music and chunks are freed, since the mixer reads them while they
    // play; the device and the SDL subsystem go after that.
    mix().HaltChannel(-1);
    mix().HaltMusic();
    if (music_) mix().FreeMusic(music_);
    for (auto& [path, chunk] : effects_) mix().FreeChunk(chunk);
    mix().CloseAudio();
    mix().Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMixerAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    mix().HaltMusic();
    if (music_) {
        mix().FreeMusic(music_);
        music_ = nullptr;
    }
    music_ = mix().LoadMUS(path.c_str());
    if (!music_) {
        ELOGE(kTag, "%s: cannot play music: %s", path.c_str(), SDL_GetError());
        return;
    }
    // Here the count is how many times to play, -1 for without end; PlayChannelTimed below counts
    // extra repeats instead, so its 0 plays once.
    if (mix().PlayMusic(music_, loop ? -1 : 1) != 0) {
        ELOGE(kTag, "%s: cannot play music: %s", path.c_str(), SDL_GetError());
    }
}

// The track stays loaded in music_ until the next play or the destructor frees it.
void SdlMixerAudioBackend::stopBackgroundMusic() {
    mix().HaltMusic();
}
void SdlMixerAudioBackend::pauseBackgroundMusic() {
    mix().PauseMusic();
}
void SdlMixerAudioBackend::resumeBackgroundMusic() {
    mix().ResumeMusic();
}
// Mix_PlayingMusic counts paused music as playing, so this stays true between a pause and its
// resume.
bool SdlMixerAudioBackend::isBackgroundMusicPlaying() const {
    return mix().PlayingMusic() != 0;
}

// A failed load is not remembered, so the next call for the same path tries the file again.
Mix_Chunk* SdlMixerAudioBackend::effect(const std::string& path) {
    auto it = effects_.find(path);
    if (it != effects_.end()) return it->second;
    Mix_Chunk* chunk = mix().LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
    if (!chunk) {
        ELOGE(kTag, "%s: cannot load effect: %s", path.c_str(), SDL_GetError());
        return nullptr;
    }
    effects_.emplace(path, chunk);
    return chunk;
}

// Returns the channel plus one: channel 0 gives 1, which leaves 0 to mean that nothing was played.
unsigned SdlMixerAudioBackend::playEffect(const std::string& path) {
    Mix_Chunk* chunk = effect(path);
    if (!chunk) return 0;
    int channel = mix().PlayChannelTimed(-1, chunk, 0, -1);
    if (channel < 0 && channels_ < kMostMixChannels) {
        // Every channel busy: a burst of effects (a cascade) gets more rather than silence.
        channels_ = mix().AllocateChannels(std::min(channels_ * 2, kMostMixChannels));
        channel = mix().PlayChannelTimed(-1, chunk, 0, -1);
    }
    if (channel < 0) {
        ELOGW(kTag, "%s: no free channel: %s", path.c_str(), SDL_GetError());
        return 0;
    }
    return static_cast<unsigned>(channel) + 1;
}

void SdlMixerAudioBackend::pauseAllEffects() {
    mix().Pause(-1);
}
void SdlMixerAudioBackend::resumeAllEffects() {
    mix().Resume(-1);
}
void SdlMixerAudioBackend::stopAllEffects() {
    mix().HaltChannel(-1);
}
void SdlMixerAudioBackend::preloadEffect(const std::string& path) {
    (void)effect(path);
}

}  // namespace engine
