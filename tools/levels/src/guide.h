#pragma once
// The tutorial steps of the guided levels and a small model of the board that plays them: each
// demonstrated swap must make a match (or fire specials) inside its highlighted rectangle, on the
// board as it is after the earlier steps. Refilled pieces are unknown; what depends on them can
// only be warned about.

#include <optional>
#include <string>
#include <vector>

#include "board.h"
#include "report.h"

namespace levels {

struct GuideStep {
    bool handVisible = false;
    int handX = 0, handY = 0, handState = 0;
    bool clipVisible = false;
    int clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
    int tipId = 0, tipAtBottom = 0;

    bool inClip(int x, int y) const {
        return clipVisible && x >= clipX && x < clipX + clipWidth && y >= clipY &&
               y < clipY + clipHeight;
    }
};

// The steps the game shows on a level (empty for a level without a guide).
std::vector<GuideStep> guideSteps(int level);

// The levels whose guide demonstrates swaps.
std::vector<int> guidedLevels();

struct SwapOutcome {
    bool valid = false;  // the swap stands (a line, two specials, or a colour bomb with a piece)
    bool predictable = true;  // false when the answer depends on pieces of unknown colour
    std::vector<std::pair<int, int>> lineCells;  // cells of the lines it makes
    std::string why;                             // what went wrong, for the report
};

// Plays guide steps on a copy of a board.
class GuideSimulator {
public:
    explicit GuideSimulator(const Board& board) : board_(board) {}

    // Tries the swap of (x, y) with its right (state 1) or upper (state 2) neighbour, and, when it
    // stands, plays the clearing and refill that follow.
    SwapOutcome play(int x, int y, int handState);
    const Board& board() const { return board_; }

private:
    bool lineThrough(int x, int y, std::vector<std::pair<int, int>>& cells, bool& uncertain);
    void clearCell(int x, int y, int depth);
    void gravity();
    bool clearCascadeLines();
    bool markAtRisk();

    Board board_;
};

// Checks every demonstrated swap of a guided level. The first must work on the starting board;
// later ones are checked as far as the board can be predicted.
void checkGuide(const Board& board, int level, const std::string& file, Report& report);

}  // namespace levels

namespace levels {

// The board as text, top row first: colours as digits, '?' unknown, '#' fixed element, ' ' hole;
// specials are letters (h/s row/column striped, b area bomb, c colour bomb, d countdown bomb).
std::string boardText(const Board& board);

// The starting board and the board after each demonstrated swap, for a designer to read.
std::string guidePlayback(const Board& board, int level);

}  // namespace levels
