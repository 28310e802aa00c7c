#pragma once
// A screen that shows the player's coins (the level map, the level scene) and maybe lives: a
// dialog that changed them finds it among its parents and has it show the new balance.

namespace ui {

class CoinsView {
public:
    virtual void updateCoins() = 0;
    // The lives, where the screen shows them too.
    virtual void updateLives() {}

protected:
    ~CoinsView() = default;
};

}  // namespace ui
