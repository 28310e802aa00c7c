#pragma once
// Background music and sound effects. The AudioEngine forwards to one backend: SDL2_mixer on the
// desktop, the null backend wherever no audio device opens (CI, tests). The null backend keeps a
// history of calls so tests can see what would have played.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
    // Returns an id for the playing effect, 0 when it could not play.
    virtual unsigned playEffect(const std::string& path) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    virtual void preloadEffect(const std::string& path) = 0;
};

// Plays nothing; remembers each call as one line ("music <path> loop=1", "effect <path>",
// "stopMusic", "pauseMusic", "resumeMusic", "pauseEffects", "resumeEffects", "stopEffects").
// Only the most recent kHistoryKept calls at least are kept: a headless session of thousands of
// moves runs on this backend, and an endless history would grow its memory with every move.
class NullAudioBackend : public AudioBackend {
public:
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override { return playing_; }
    unsigned playEffect(const std::string& path) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& path) override {}

    static constexpr std::size_t kHistoryKept = 1024;

    const std::vector<std::string>& history() const { return history_; }
    void clearHistory() { history_.clear(); }

private:
    void remember(std::string call);

    std::vector<std::string> history_;
    bool playing_ = false;
    unsigned nextId_ = 1;
};

class AudioEngine {
public:
    static AudioEngine& getInstance();

    // Replaces the backend; nullptr installs a fresh null backend.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    // The same for a device opened once the game runs (the desktop opens it after the first
    // frame): the music asked for before goes on in it, paused if it was.
    void setLateBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }
    // The null backend when it is the one installed, else nullptr.
    NullAudioBackend* nullBackend();

    // Paths are resolved through FileUtils before they reach the backend.
    void playBackgroundMusic(const std::string& name, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    unsigned playEffect(const std::string& name);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void preloadEffect(const std::string& name);

private:
    AudioEngine();
    std::unique_ptr<AudioBackend> backend_;
    // The music last asked for, for a backend installed later; empty when stopped.
    std::string music_;
    bool musicLoops_ = true, musicPaused_ = false;
};

}  // namespace engine
