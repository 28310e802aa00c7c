#pragma once
// Picks the audio backend for this platform at run time. Defined by the audio backend library
// the executable links (engine_sdl_audio on the desktop).

#include <memory>

#include "engine/audio/audio_engine.h"

namespace engine {

// The device backend when an audio device opens, otherwise a NullAudioBackend, so the game
// always runs. Logs one line saying which it chose and why.
std::unique_ptr<AudioBackend> createBestAudioBackend();

}  // namespace engine
