#pragma once
// Where the game is drawn inside a desktop window of any shape: the largest centred area whose
// aspect (width / height) lies between the game's narrowest and widest; the rest of the window
// shows bars.

namespace engine {

struct ViewportRect {
    // Pixels of the window's drawable; y from the top.
    int x = 0, y = 0, width = 0, height = 0;
};

// The game's area in a drawable of w x h pixels. A window wider than `widest` gets bars left and
// right, one narrower than `narrowest` above and below; between the two the area fills it.
ViewportRect letterbox(int w, int h, float narrowest, float widest);

}  // namespace engine
