/*
 * Lists the cells each blast covers in the order they are to be hit, and sorts pairs of specials.
 * The reach functions work from coordinates alone and know nothing of the pieces; only
 * colourBombTargets filters the whole board, through takenByColourBlast. The pair helpers map two
 * powers to a SpecialPair, and that to a collection code.
 */
#include "board/special_reach.h"

namespace board {

std::vector<CellPos> rowReach(int y) {
    std::vector<CellPos> out;
    for (int i = 0; i < kBoardSize; ++i) out.push_back({i, y});
    return out;
}

std::vector<CellPos> columnReach(int x) {
    std::vector<CellPos> out;
    for (int j = 0; j < kBoardSize; ++j) out.push_back({x, j});
    return out;
}

// Radius 1 at the corner (0, 0) tries x and y from -1 to 1 and keeps the four cells on the grid.
std::vector<CellPos> squareReach(int x, int y, int radius) {
    std::vector<CellPos> out;
    for (int i = x - radius; i <= x + radius; ++i)
        for (int j = y - radius; j <= y + radius; ++j)
            if (isOnGrid(i, j)) out.push_back({i, j});
    return out;
}

std::vector<CellPos> rowBandReach(int y) {
    std::vector<CellPos> out;
    for (int i = 0; i < kBoardSize; ++i)
        for (int j = y - 1; j <= y + 1; ++j)
            if (isOnGrid(i, j)) out.push_back({i, j});
    return out;
}

std::vector<CellPos> columnBandReach(int x) {
    std::vector<CellPos> out;
    for (int j = 0; j < kBoardSize; ++j)
        for (int i = x - 1; i <= x + 1; ++i)
            if (isOnGrid(i, j)) out.push_back({i, j});
    return out;
}

std::vector<CellPos> wholeBoardReach() {
    std::vector<CellPos> out;
    for (int i = 0; i < kBoardSize; ++i)
        for (int j = 0; j < kBoardSize; ++j) out.push_back({i, j});
    return out;
}

bool takenByColourBlast(const Piece& piece, int colour, int otherColour) {
    return (piece.type == colour || piece.type == otherColour) && piece.canBePowerPop();
}

std::vector<CellPos> colourBombTargets(const Occupants& occupants, int colour) {
    std::vector<CellPos> out;
    for (const CellPos& c : wholeBoardReach()) {
        const Occupant& o = occupants[c.x][c.y];
        // Only presence is asked, so a piece still on its way to the cell counts as a target.
        if (o.present && takenByColourBlast(o.piece, colour)) out.push_back(c);
    }
    return out;
}

namespace {
bool isStriped(int power) {
    return power == POWER_S || power == POWER_H;
}
}  // namespace

SpecialPair specialPairOf(int a, int b) {
    if (a == POWER_BZ && b == POWER_BZ) return SpecialPair::TwoAreaBombs;
    if (a == POWER_CS && b == POWER_CS) return SpecialPair::TwoColourBombs;
    if (isStriped(a) && isStriped(b)) return SpecialPair::TwoStriped;
    if ((a == POWER_BZ && b == POWER_CS) || (a == POWER_CS && b == POWER_BZ))
        return SpecialPair::AreaBombAndColourBomb;
    if ((a == POWER_BZ && isStriped(b)) || (isStriped(a) && b == POWER_BZ))
        return SpecialPair::AreaBombAndStriped;
    // Given two special powers, only a colour bomb with a striped piece is left. The precondition
    // matters: other powers are not detected and end here as well.
    return SpecialPair::ColourBombAndStriped;
}

int collectionCodeOf(SpecialPair pair) {
    switch (pair) {
        case SpecialPair::TwoAreaBombs:
            return 99;
        case SpecialPair::TwoColourBombs:
            return 88;
        case SpecialPair::TwoStriped:
            return 77;
        case SpecialPair::AreaBombAndColourBomb:
            return 89;
        case SpecialPair::AreaBombAndStriped:
            return 79;
        case SpecialPair::ColourBombAndStriped:
            return 78;
    }
    // Reached only with a value outside the enum, since the cases above return for each named
    // pair.
    return 0;
}

int convertedStripePower(int n) {
    return n % 2 == 0 ? POWER_S : POWER_H;
}

}  // namespace board
