#pragma once
// Puts the screens behind the level scene's two seams (play/level_end.h, play/scene_dialogs.h):
// a level then ends in the real win, fail and continue dialogs, and asks for the level map
// through the screens. The applications call it once at start-up; tests that look only at the
// level scene leave the recording stand-ins in place.

namespace screens {

void installScreenFlow();
// Puts the stand-ins back.
void uninstallScreenFlow();

}  // namespace screens
