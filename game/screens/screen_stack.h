#pragma once
// What is on screen, by the names the screens are registered under: the running screen and the
// dialogs open over it, bottom first (draw order). The headless runner's dump and press
// commands read these.

#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace ui {
class DialogLayer;
class ScreenLayer;
}  // namespace ui

namespace screens {

// The screen layer directly under the running scene; nullptr for none (or the level scene,
// which is not a ScreenLayer).
ui::ScreenLayer* runningScreen();

// Every dialog in the running scene in draw order: the last one is the topmost.
std::vector<ui::DialogLayer*> openDialogs();

// Dialogs found under `root` in draw order.
std::vector<ui::DialogLayer*> dialogsUnder(engine::Node* root);

// The back key goes to the topmost open dialog of the running scene; false when none is open,
// and the screen below handles it.
bool passBackToTopDialog();

}  // namespace screens
