#include "engine/audio/audio_engine.h"

#include "engine/io/file_utils.h"

#include <utility>

namespace engine {

void NullAudioBackend::remember(std::string call) {
    // Dropping the older half at once keeps the cost of each call constant on average.
    if (history_.size() >= 2 * kHistoryKept) {
        // The history never grows past twice kHistoryKept: if that were 100, the call that finds
        // 200 entries cuts them to the newest 100 and becomes the 101st.
        history_.erase(history_.begin(),
                       history_.end() - static_cast<std::ptrdiff_t>(kHistoryKept));
    }
    history_.push_back(std::move(call));
}

void NullAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    remember("music " + path + " loop=" + (loop ? "1" : "0"));
    playing_ = true;
}
void NullAudioBackend::stopBackgroundMusic() {
    remember("stopMusic");
    playing_ = false;
}
void NullAudioBackend::pauseBackgroundMusic() {
    // playing_ stays as it is: only starting and stopping music change it.
    remember("pauseMusic");
}
void NullAudioBackend::resumeBackgroundMusic() {
    remember("resumeMusic");
}
unsigned NullAudioBackend::playEffect(const std::string& path) {
    remember("effect " + path);
    return nextId_++;
}
void NullAudioBackend::pauseAllEffects() {
    remember("pauseEffects");
}
void NullAudioBackend::resumeAllEffects() {
    remember("resumeEffects");
}
void NullAudioBackend::stopAllEffects() {
    remember("stopEffects");
}

AudioEngine::AudioEngine() : backend_(std::make_unique<NullAudioBackend>()) {}

AudioEngine& AudioEngine::getInstance() {
    static AudioEngine engine;
    return engine;
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    // Null brings the recording backend back, which lets the other methods use backend_ unchecked.
    // The old backend is destroyed here, and its music is not carried over.
    backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
}

void AudioEngine::setLateBackend(std::unique_ptr<AudioBackend> backend) {
    setBackend(std::move(backend));
    // Empty when no music was requested or it was stopped, so stopped music does not come back.
    if (music_.empty()) return;
    backend_->playBackgroundMusic(music_, musicLoops_);
    // Must follow the play call, which is what gives the new backend a track to pause.
    if (musicPaused_) backend_->pauseBackgroundMusic();
}

NullAudioBackend* AudioEngine::nullBackend() {
    return dynamic_cast<NullAudioBackend*>(backend_.get());
}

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
    // musicPaused_ may stay set; it is read only while a track is kept, and the next play clears
    // it.
    music_.clear();
    backend_->stopBackgroundMusic();
}
void AudioEngine::pauseBackgroundMusic() {
    if (!music_.empty()) musicPaused_ = true;
    backend_->pauseBackgroundMusic();
}
void AudioEngine::resumeBackgroundMusic() {
    musicPaused_ = false;
    backend_->resumeBackgroundMusic();
}
bool AudioEngine::isBackgroundMusicPlaying() const {
    return backend_->isBackgroundMusicPlaying();
}
unsigned AudioEngine::playEffect(const std::string& name) {
    return backend_->playEffect(resolve(name));
}
void AudioEngine::pauseAllEffects() {
    backend_->pauseAllEffects();
}
void AudioEngine::resumeAllEffects() {
    backend_->resumeAllEffects();
}
void AudioEngine::stopAllEffects() {
    backend_->stopAllEffects();
}
void AudioEngine::preloadEffect(const std::string& name) {
    backend_->preloadEffect(resolve(name));
}

}  // namespace engine
