#pragma once
// One piece of the swap-mode board: a sprite carrying a type code and a power code, which
// choose its picture and overlay and answer the questions the board rules ask.

#include <string>

#include "engine/nodes/sprite.h"
#include "engine/text/label_bmfont.h"

namespace play {

// Power codes.
enum : int {
    POWER_NONE = 0,
    POWER_BZ = 1,      // area bomb
    POWER_CS = 2,      // colour bomb
    POWER_S = 3,       // striped piece, clears its column
    POWER_H = 4,       // striped piece, clears its row
    POWER_DL = 7,      // countdown bomb
    POWER_AWARD = 11,  // bonus piece of the end-of-level bonus
    POWER_SLEEP = 20,  // sleeping bear
    POWER_TIME = -1,   // +5 seconds when removed
    POWER_BLOCK = -2,  // every non-colour board element
    POWER_LOCK = 101,
    POWER_COVER = 102,
    POWER_LOCK_COVER = 103,
};

// Type codes of the board elements (colours are 1..6).
enum : int {
    TYPE_FRUIT_XR = 11,
    TYPE_FRUIT_CM = 12,
    TYPE_MOVABLE_BLOCKER = 99,
    TYPE_BLOCKER = 100,  // 100..104: one to five layers
    TYPE_BOX = 105,
    TYPE_CHOCOLATE = 106,
    TYPE_CHOCOLATE_SOURCE = 107,
    TYPE_BEAR = 109,
    TYPE_MACHINE = 110,
};

class Candy : public engine::Sprite {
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

    bool canMove() const;
    bool isBasicType() const { return type >= 1 && type <= 6; }
    bool isTransportType() const { return type == TYPE_FRUIT_XR || type == TYPE_FRUIT_CM; }
    bool canBePowerPop() const;
    bool canRemove() const;
    int getX() const { return static_cast<int>(gridPos.x); }
    int getY() const { return static_cast<int>(gridPos.y); }
    int getIdx() const { return getX() * 9 + getY(); }

    int isMoving = 0;
    engine::Vec2 gridPos;
    int type = 0;
    int power = 0;
    int promptSlot = -1;
    int stateCounter = 0;
    int countdown = -1;
    engine::RefPtr<engine::LabelBMFont> countDownLabel;
    // Set by remove(): the piece is on its way out and no rule may act on it.
    bool removing = false;

protected:
    Candy() = default;
};

}  // namespace play
