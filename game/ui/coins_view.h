#pragma once
// A screen that shows the player's coins (the level map, the level scene): a dialog that changed
// them finds it among its parents and has it show the new balance.

namespace ui {

class CoinsView {
public:
    virtual void updateCoins() = 0;

protected:
    ~CoinsView() = default;
};

}  // namespace ui
