#pragma once
// What stands in a cell of the board, as the rules see it: a type code (colours 1..6 and the
// board elements) and a power code (specials, locks, covers, the bonus piece), with a countdown
// for a countdown bomb. Plain data; the level scene draws it.

namespace board {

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

// Area bomb, colour bomb or either striped piece: the powers that fire and combine.
constexpr bool isSpecialPower(int power) {
    return power == POWER_BZ || power == POWER_CS || power == POWER_S || power == POWER_H;
}

struct Piece {
    int type = 0;
    int power = POWER_NONE;
    int countdown = -1;  // moves left of a countdown bomb; -1 for any other piece

    // Can be swapped and can fall: no fixed element, not locked or covered. Inline: gravity asks
    // it of every piece it reaches.
    bool canMove() const {
        return type < 100 && power != POWER_LOCK && power != POWER_COVER &&
               power != POWER_LOCK_COVER;
    }
    // One of the six colours.
    bool isBasicType() const { return type >= 1 && type <= 6; }
    // Fruit, which leaves the board at a fruit exit.
    bool isTransportType() const { return type == TYPE_FRUIT_XR || type == TYPE_FRUIT_CM; }
    // Taken by a special's blast.
    bool canBePowerPop() const;
    // Taken by a line through it or a blast, without setting anything off.
    bool canRemove() const;
};

}  // namespace board
