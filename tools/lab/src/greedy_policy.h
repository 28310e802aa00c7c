#pragma once
// The lab's player: a greedy choice among every swap the board allows. It reads the real level
// scene and only chooses; the game itself plays the swap, so the rules are never copied here,
// only the reading of a board that any player does (which swap lines up what).
//
// Order of preference: progress towards the level's goal, then special pieces made or fired,
// then the points the swap is likely to bring. Boosters are never used.

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace play {
class GameScene;
}

namespace lab {

struct Swap {
    int x = 0, y = 0;    // the dragged piece
    int dx = 0, dy = 0;  // towards its neighbour: (1, 0) right or (0, 1) up
};

// What a swap is expected to bring, compared in this order.
struct SwapValue {
    double goal = 0;
    double special = 0;
    double score = 0;
};

// One board cell as the policy reads it.
struct CellView {
    bool exists = false;  // a board cell
    bool piece = false;   // holds a piece that takes part in play
    int type = 0, power = 0, countdown = -1;
    bool movable = false;
    int ice = 0;  // layers of ice
};

struct BoardView {
    CellView cells[9][9];  // [x][y]
    int kind = 1;          // goal kind of the level
    int leftJelly = 0;
    int leftFruit[2] = {0, 0};
    int targetCode[4] = {0, 0, 0, 0};
    int leftTarget[4] = {0, 0, 0, 0};
    int colours = 5;

    const CellView* at(int x, int y) const {
        return x >= 0 && x < 9 && y >= 0 && y < 9 ? &cells[x][y] : nullptr;
    }
};

// Reads the scene's board, goals and counters.
BoardView readBoard(const play::GameScene& scene);

// Every swap of two neighbouring pieces that the game would keep: it makes a line, combines two
// specials, or sets off a colour bomb with a plain piece.
std::vector<Swap> legalSwaps(const BoardView& board);

// The value of one legal swap.
SwapValue evaluate(const BoardView& board, const Swap& swap);

// The best legal swap (ties broken by `rng`), or none when the board offers no move.
std::optional<Swap> chooseSwap(const BoardView& board, std::mt19937& rng);

// Every legal swap, best first; swaps of equal worth in an order drawn from `rng`.
std::vector<Swap> rankedSwaps(const BoardView& board, std::mt19937& rng);

}  // namespace lab
