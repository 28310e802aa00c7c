#pragma once
// SDL2_mixer, opened when the audio device is rather than at process start: the library and the
// decoders under it (FluidSynth, GLib, libmodplug, FLAC, Opus and more, 16 shared objects) cost
// about 6 ms of CPU before a desktop window's first frame when the process links them.

#include <SDL_mixer.h>

#include <string>

namespace engine {

// One function a line: the formatter cannot settle on a layout for these lists.
// clang-format off
#define BRISK_MIXER_FUNCTIONS(X) \
    X(Init) \
    X(Quit) \
    X(OpenAudio) \
    X(CloseAudio) \
    X(AllocateChannels) \
    X(LoadMUS) \
    X(FreeMusic) \
    X(PlayMusic) \
    X(HaltMusic) \
    X(PauseMusic) \
    X(ResumeMusic) \
    X(PlayingMusic) \
    X(LoadWAV_RW) \
    X(FreeChunk) \
    X(PlayChannelTimed) \
    X(HaltChannel) \
    X(Pause) \
    X(Resume)
// clang-format on

// The Mix_ functions the backend calls, by their names without the prefix.
struct MixerLibrary {
#define BRISK_MIXER_FIELD(name) decltype(&::Mix_##name) name = nullptr;
    BRISK_MIXER_FUNCTIONS(BRISK_MIXER_FIELD)
#undef BRISK_MIXER_FIELD
};

// The library, opened on the first call and kept for the process's life; null, with the reason
// in *error, when it or one of its functions is missing.
const MixerLibrary* mixerLibrary(std::string* error);

}  // namespace engine
