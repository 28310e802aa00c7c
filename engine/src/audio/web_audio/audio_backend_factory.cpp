/*
 * Opens Web Audio and falls back to a NullAudioBackend when that fails, so the caller always gets
 * a backend object.
 */
#include "engine/audio/audio_backend_factory.h"

#include "engine/audio/web_audio/web_audio_backend.h"
#include "engine/base/log.h"

namespace engine {

std::unique_ptr<AudioBackend> createBestAudioBackend() {
    if (auto backend = WebAudioBackend::open()) {
        ELOGI("Audio", "Web Audio");
        return backend;
    }
    ELOGW("Audio", "the page has no Web Audio; sound is off");
    return std::make_unique<NullAudioBackend>();
}

}  // namespace engine
