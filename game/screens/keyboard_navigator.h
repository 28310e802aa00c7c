#pragma once
// The game played from the keyboard alone. In a level, the arrow keys move a cursor over the
// board; Enter or Space picks the piece under it (or uses the armed booster on it, as a touch
// would) and an arrow then swaps it with that neighbour. Tab and Shift+Tab move a mark over the
// buttons of the running screen or the topmost dialog (the level's own buttons in a level, the
// levels of the page on the map), arrows too where there is no board, and Enter or Space
// presses the marked one. Escape is the back key, except over an open dialog, which takes it.
//
// Every press goes through the touch dispatcher at the centre of what is marked, exactly as a
// finger there would, so the keyboard can do nothing a touch could not.

#include "engine/scene/node.h"
#include "engine/scene/touch.h"

namespace play {
class GameScene;
}

namespace screens {

class FocusFrame;

class KeyboardNavigator : public engine::KeypadDelegate {
public:
    // Registers the navigator with the Director's key dispatcher (again after a reset).
    static void install();
    static void uninstall();

    bool keyPressed(const engine::KeyEvent& key) override;

private:
    bool levelKey(play::GameScene& level, const engine::KeyEvent& key);
    // Tab, arrows and Enter over the buttons under `root`; `wrapToBoard` in a level, where
    // moving past the first or last button returns to the board.
    bool buttonKey(engine::Node& root, const engine::KeyEvent& key, bool wrapToBoard);
    void moveCursor(play::GameScene& level, int dx, int dy);
    void showCursor(play::GameScene& level);
    void mark(engine::Node* target);
    void clearMark();

    engine::RefPtr<engine::Node> root_;     // what the buttons were counted under
    engine::RefPtr<engine::Node> focused_;  // the marked button, or none
    int focusIndex_ = -1;                   // its place among the buttons when marked
    engine::RefPtr<FocusFrame> marker_;     // around `focused_`, in the running scene
    engine::RefPtr<FocusFrame> cursor_;     // on the running level's board, once shown
    int cursorX_ = 4, cursorY_ = 4;
    bool picked_ = false;
    bool onButtons_ = false;  // in a level: the mark is on its buttons, not the board
};

}  // namespace screens
