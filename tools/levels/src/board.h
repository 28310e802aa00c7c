#pragma once
// The starting board of a level as the game builds it from its map: which cells exist, their ice,
// column markers and portals, the fixed elements and the preset pieces, and which cells the game
// fills with a random colour. The checks here are the rules a map must keep to play as meant.

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "catalogue.h"
#include "report.h"
#include "tmx_reader.h"

namespace levels {

enum Marker {
    kNoMarker = 0,
    kStart = 1,
    kEnd = 2,
    kFruitEnd = 3,
    kPortalIn = 4,
    kPortalOut = 5,
    kBegin = 6
};

inline constexpr int kUnknownType = -1;  // a piece of random colour

struct Piece {
    int type = 0;  // 0: no piece; kUnknownType: random colour; else the game's type code
    int power = 0;
    bool preset = false;  // placed by the candy layer (its colour is known)

    bool empty() const { return type == 0; }
    bool isBasic() const { return type >= 1 && type <= 6; }
    bool isSpecial() const { return power == 1 || power == 2 || power == 3 || power == 4; }
    bool canMove() const {
        if (type >= 100 || power == 101 || power == 102 || power == 103) return false;
        return type != 0;
    }
};

struct Cell {
    bool exists = false;
    int ice = 0;  // layers of ice
    int marker = kNoMarker;
    Piece piece;
};

struct Board {
    std::array<std::array<Cell, 9>, 9> cells;  // [x][y], y from the bottom
    std::array<std::array<std::pair<int, int>, 2>, 9>
        portals;  // [pair][0 entrance, 1 exit]; (-1,-1) unset
    int iceLayers = 0;

    Cell& at(int x, int y) { return cells[size_t(x)][size_t(y)]; }
    const Cell& at(int x, int y) const { return cells[size_t(x)][size_t(y)]; }
    static bool inside(int x, int y) { return x >= 0 && x < 9 && y >= 0 && y < 9; }
};

// Builds the starting board, reporting every tile the game would not read as intended: the game's
// own map check (board/map_check.h), then what a level must keep to play as designed.
std::optional<Board> buildBoard(const TmxMap& map, const LevelInfo& level, Report& report);

// Beyond the segments themselves (board/map_check.h, while the board is built): every segment is
// refilled (a portal exit's entrance lies in a fed segment; 'begin' is only warned of) and no
// fixed element sits on a segment's top.
void checkColumnSegments(const Board& board, const std::string& file, Report& report);

// No line of three among the preset pieces, and no preset pieces that a random neighbour could
// complete to a line (the game's random fill only looks at the two pieces to the left and above).
void checkStartingLines(const Board& board, const LevelInfo& level, const std::string& file,
                        Report& report);

}  // namespace levels
