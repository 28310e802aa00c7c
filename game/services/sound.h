#pragma once
// Every sound of the game goes through these two, so the player's switches are honoured in one
// place. They only start sounds; stopping music when it is switched off is the settings dialog's.

#include <string>

namespace services {

// Plays the effect file `name` once when the profile's sound switch is on.
void playEffectIfOn(const std::string& name);

// Logs "playMusic isOn: %d" and starts `name` as background music (looping unless told otherwise)
// when the profile's music switch is on.
void playMusicIfOn(const std::string& name, bool loop = true);

}  // namespace services
