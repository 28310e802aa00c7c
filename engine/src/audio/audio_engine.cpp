/*
 * Plays music and effects through a replaceable backend. A recording backend that makes no sound
 * stands in until another is set, so calls can be forwarded without a null check. Names are
 * resolved to paths on the way. The current music, its loop flag and its pause state are
 * remembered here, so a backend that arrives later can take the track up; effects are passed on
 * and forgotten.
 */
#include "engine/audio/audio_engine.h"

#include "engine/io/file_utils.h"

namespace engine {

void NullAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    history_.push_back("music " + path + " loop=" + (loop ? "1" : "0"));
    playing_ = true;
}
void NullAudioBackend::stopBackgroundMusic() {
    history_.push_back("stopMusic");
    playing_ = false;
}
// Pausing and resuming are recorded but leave playing_ as it was.
void NullAudioBackend::pauseBackgroundMusic() { history_.push_back("pauseMusic"); }
void NullAudioBackend::resumeBackgroundMusic() { history_.push_back("resumeMusic"); }
unsigned NullAudioBackend::playEffect(const std::string& path) {
    history_.push_back("effect " + path);
    // Each call gets the next id, whether or not the file exists.
    return nextId_++;
}
void NullAudioBackend::pauseAllEffects() { history_.push_back("pauseEffects"); }
void NullAudioBackend::resumeAllEffects() { history_.push_back("resumeEffects"); }
void NullAudioBackend::stopAllEffects() { history_.push_back("stopEffects"); }

AudioEngine::AudioEngine() : backend_(std::make_unique<NullAudioBackend>()) {}

AudioEngine& AudioEngine::getInstance() {
    static AudioEngine engine;
    return engine;
}

// A null argument installs a fresh recording backend. Music is not carried over; setLateBackend
// does that.
void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
}

void AudioEngine::setLateBackend(std::unique_ptr<AudioBackend> backend) {
    setBackend(std::move(backend));
    // An empty name means no music was requested, or it was stopped since.
    if (music_.empty()) return;
    backend_->playBackgroundMusic(music_, musicLoops_);
    // The new backend knows nothing of the earlier pause, so the track is started first and then
    // paused.
    if (musicPaused_) backend_->pauseBackgroundMusic();
}

NullAudioBackend* AudioEngine::nullBackend() { return dynamic_cast<NullAudioBackend*>(backend_.get()); }

namespace {
// A name that is not found is passed on as given; the backend reports it.
std::string resolve(const std::string& name) {
    std::string full = FileUtils::getInstance().fullPathForFilename(name);
    return full.empty() ? name : full;
}
}  // namespace

void AudioEngine::playBackgroundMusic(const std::string& name, bool loop) {
    music_ = resolve(name);
    musicLoops_ = loop;
    musicPaused_ = false;
    backend_->playBackgroundMusic(music_, loop);
}
void AudioEngine::stopBackgroundMusic() {
    // Forgetting the track keeps setLateBackend from starting stopped music again.
    music_.clear();
    backend_->stopBackgroundMusic();
}
void AudioEngine::pauseBackgroundMusic() {
    // The flag is set only for a remembered track, but the backend is told in either case.
    if (!music_.empty()) musicPaused_ = true;
    backend_->pauseBackgroundMusic();
}
void AudioEngine::resumeBackgroundMusic() {
    musicPaused_ = false;
    backend_->resumeBackgroundMusic();
}
bool AudioEngine::isBackgroundMusicPlaying() const { return backend_->isBackgroundMusicPlaying(); }
unsigned AudioEngine::playEffect(const std::string& name) { return backend_->playEffect(resolve(name)); }
void AudioEngine::pauseAllEffects() { backend_->pauseAllEffects(); }
void AudioEngine::resumeAllEffects() { backend_->resumeAllEffects(); }
void AudioEngine::stopAllEffects() { backend_->stopAllEffects(); }
void AudioEngine::preloadEffect(const std::string& name) { backend_->preloadEffect(resolve(name)); }

}  // namespace engine
