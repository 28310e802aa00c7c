#pragma once
// What a desktop window's loss of focus or minimising does besides the application's background:
// a level in play pauses behind its settings dialog, as the back key would open it, so the player
// comes back to a paused level and not to a board that went on.

namespace shell {

// Opens the level scene's settings dialog when a level is running with no dialog open and not
// yet decided; anything else is left as it is.
void pauseForBackground();

}  // namespace shell
