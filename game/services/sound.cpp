/*
 * Checks the profile's sound or music switch at the moment of each call and passes the name to the
 * audio engine only when it is on; a skipped sound is not queued for later.
 */
#include "services/sound.h"

#include "data/game_data.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"

namespace services {

void playEffectIfOn(const std::string& name) {
    if (!data::GameData::getInstance()->isSoundOn()) return;
    engine::AudioEngine::getInstance().playEffect(name);
}

void playMusicIfOn(const std::string& name, bool loop) {
    bool on = data::GameData::getInstance()->isMusicOn();
    ELOGD("Sound", "playMusic isOn: %d", on ? 1 : 0);
    if (!on) return;
    engine::AudioEngine::getInstance().playBackgroundMusic(name, loop);
}

}  // namespace services
