#pragma once
// Where the specials strike: the cells a striped piece, an area bomb, a colour bomb and each pair
// of specials swapped together reach, in the order they are hit, and the moments of the staged
// effects. The scene hits each cell in turn (a cell's piece is taken only if a blast takes it as
// it stands when its turn comes, since earlier hits may have set off more) and animates it.

#include <vector>

#include "board/cells.h"
#include "board/occupants.h"

namespace board {

// A row-striped piece: its row, left to right.
std::vector<CellPos> rowReach(int y);
// A column-striped piece: its column, bottom to top.
std::vector<CellPos> columnReach(int x);
// The square of cells up to `radius` away (1 for an area bomb, 2 for two together), column by
// column from the left, bottom to top in each; cells off the grid are left out.
std::vector<CellPos> squareReach(int x, int y, int radius);
// The three rows around row y, column by column (the wide row of a striped piece with an area
// bomb).
std::vector<CellPos> rowBandReach(int y);
// The three columns around column x, row by row from the bottom (its wide column).
std::vector<CellPos> columnBandReach(int x);
// Every cell, column by column.
std::vector<CellPos> wholeBoardReach();

// A blast takes the piece and it is of colour `colour` or `otherColour` (-1: none).
bool takenByColourBlast(const Piece& piece, int colour, int otherColour = -1);
// The pieces a colour bomb's sparks fly to: those takenByColourBlast, column by column.
std::vector<CellPos> colourBombTargets(const Occupants& occupants, int colour);

// Two specials swapped together.
enum class SpecialPair {
    TwoAreaBombs,
    TwoColourBombs,
    TwoStriped,
    AreaBombAndColourBomb,
    AreaBombAndStriped,
    ColourBombAndStriped,
};
// The pair two special powers make (both isSpecialPower).
SpecialPair specialPairOf(int powerA, int powerB);
// The collection target a pair counts for as it goes off.
int collectionCodeOf(SpecialPair pair);
// Colour bomb with a striped piece: the n-th piece of the stripe's colour (counted column by
// column) turns into a column stripe when n is even and a row stripe when it is odd.
int convertedStripePower(int n);

// Seconds of the staged effects.
constexpr float kSparkFlightSeconds = 0.3f;      // a colour bomb's spark to its piece
constexpr float kColourBombEndSeconds = 0.4f;    // a colour bomb's sparks all landed
constexpr float kPairSparkFlightSeconds = 0.5f;  // the sparks of a colour bomb with an area bomb
constexpr float kEnlargeSeconds = 0.2f;          // the enlarged stripe of a stripe with a bomb
constexpr float kStripeStageSeconds = 0.3f;      // its wide row, then its wide column

}  // namespace board
