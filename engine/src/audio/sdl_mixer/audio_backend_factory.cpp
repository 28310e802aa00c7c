/*
 * Picks the audio backend at run time: SDL_mixer when its library and a device open, otherwise the
 * null backend, so the result is never null.
 */
#include "engine/audio/audio_backend_factory.h"

#include "engine/audio/sdl_mixer/sdl_mixer_audio_backend.h"
#include "engine/base/log.h"

namespace engine {

std::unique_ptr<AudioBackend> createBestAudioBackend() {
    std::string error;
    if (auto backend = SdlMixerAudioBackend::open(&error)) {
        ELOGI("Audio", "SDL_mixer on driver '%s'", backend->driverName().c_str());
        return backend;
    }
    ELOGW("Audio", "no audio device (%s); sound is off", error.c_str());
    return std::make_unique<NullAudioBackend>();
}

}  // namespace engine
