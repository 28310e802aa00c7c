#pragma once
// One piece of the swap-mode board drawn: the sprite of a board::BoardPiece, whose codes choose
// its picture and overlay.

#include <memory>
#include <string>

#include "board/board_piece.h"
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

// The piece's data is the board's (board::BoardPiece, shared with the board's cells); the sprite
// shows it and changes it only through the calls below, which keep picture and codes together.
class Candy : public engine::Sprite {
public:
    // A new piece, or empty when the pair has no picture in the loaded sheet.
    static engine::RefPtr<Candy> create(int type, int power);
    ~Candy() override;

    bool init(int type, int power);
    // The piece drawn.
    board::BoardPiece& piece() const { return *piece_; }
    const std::shared_ptr<board::BoardPiece>& pieceHandle() const { return piece_; }
    // Adds the sprite to the board's piece layer: the piece is shown and may stand in its cell.
    void showOn(engine::Node& layer);
    // Leaves the layer at once: the piece is no longer shown and stands nowhere.
    void leaveLayer();
    void setType(int type, int power);
    // The frame name of a pair, or "" when it has none.
    static std::string getSpriteName(int type, int power);
    // Drops overlays and the countdown label; power 0.
    void setToNormal();
    void setCountDown(int n);
    int getCountDown() const { return piece_->countdown; }
    // Fade and shrink, then leave the parent.
    void remove();
    void onRemoveMe();

    // The piece's cell.
    int getX() const { return piece_->cell().x; }
    int getY() const { return piece_->cell().y; }
    int getIdx() const { return getX() * 9 + getY(); }
    void setCell(int x, int y) { piece_->setCell({x, y}); }

    int promptSlot = -1;
    engine::RefPtr<engine::LabelBMFont> countDownLabel;

protected:
    Candy() = default;

private:
    std::shared_ptr<board::BoardPiece> piece_ = std::make_shared<board::BoardPiece>();
};

}  // namespace play
