#pragma once
// One piece of the swap-mode board drawn: a sprite over the piece's codes, which choose its
// picture and overlay.

#include <string>

#include "board/piece.h"
#include "engine/nodes/sprite.h"
#include "engine/text/label_bmfont.h"

namespace play {

// The codes keep their short names in the scene's rule files.
using board::POWER_AWARD, board::POWER_BLOCK, board::POWER_BZ, board::POWER_COVER, board::POWER_CS,
    board::POWER_DL, board::POWER_H, board::POWER_LOCK, board::POWER_LOCK_COVER, board::POWER_NONE,
    board::POWER_S, board::POWER_SLEEP, board::POWER_TIME;
using board::TYPE_BEAR, board::TYPE_BLOCKER, board::TYPE_BOX, board::TYPE_CHOCOLATE,
    board::TYPE_CHOCOLATE_SOURCE, board::TYPE_FRUIT_CM, board::TYPE_FRUIT_XR, board::TYPE_MACHINE,
    board::TYPE_MOVABLE_BLOCKER;

// The piece's codes are the board's plain data (board::Piece); the sprite shows them.
class Candy : public engine::Sprite, public board::Piece {
public:
    // A new piece, or empty when the pair has no picture in the loaded sheet.
    static engine::RefPtr<Candy> create(int type, int power);
    ~Candy() override;

    bool init(int type, int power);
    void setType(int type, int power);
    // The frame name of a pair, or "" when it has none.
    static std::string getSpriteName(int type, int power);
    // Drops overlays and the countdown label; power 0.
    void setToNormal();
    void setCountDown(int n);
    int getCountDown() const { return countdown; }
    // Fade and shrink, then leave the parent.
    void remove();
    void onRemoveMe();

    int getX() const { return static_cast<int>(gridPos.x); }
    int getY() const { return static_cast<int>(gridPos.y); }
    int getIdx() const { return getX() * 9 + getY(); }

    int isMoving = 0;
    engine::Vec2 gridPos;
    int promptSlot = -1;
    int stateCounter = 0;
    engine::RefPtr<engine::LabelBMFont> countDownLabel;
    // Set by remove(): the piece is on its way out and no rule may act on it.
    bool removing = false;

protected:
    Candy() = default;
};

}  // namespace play
