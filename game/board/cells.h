#pragma once
// The board's cells as plain data: which cells belong to the board and their ice, the column
// markers that say where pieces come in and leave, and the portal pairs. Cells are (x, y) with
// y counted from the bottom row; the map's tile rows count from the top.

#include <array>

namespace board {

constexpr int kBoardSize = 9;

template <class T>
using Grid = std::array<std::array<T, kBoardSize>, kBoardSize>;  // [x][y]

constexpr bool isOnGrid(int x, int y) {
    return x >= 0 && x < kBoardSize && y >= 0 && y < kBoardSize;
}
// The board row of a map tile row, and back.
constexpr int rowOfTileRow(int tileRow) {
    return kBoardSize - 1 - tileRow;
}
constexpr int tileRowOfRow(int y) {
    return kBoardSize - 1 - y;
}

struct CellPos {
    int x = -1, y = -1;
    bool operator==(const CellPos&) const = default;
};

// Column markers of a cell.
enum : int {
    MARKER_NONE = 0,
    MARKER_START = 1,       // new pieces come in here
    MARKER_END = 2,         // the lowest cell of a column segment
    MARKER_FRUIT_END = 3,   // a segment's lowest cell, where fruit leaves the board
    MARKER_PORTAL_IN = 4,   // a segment's lowest cell, the pieces go on at its portal exit
    MARKER_PORTAL_OUT = 5,  // a segment's top, fed by its portal entrance
    MARKER_BEGIN = 6,       // a segment's top that nothing feeds
};

// The marker opens a column segment at the top.
constexpr bool isSegmentTop(int marker) {
    return marker == MARKER_START || marker == MARKER_PORTAL_OUT || marker == MARKER_BEGIN;
}
// The marker closes a column segment at the bottom.
constexpr bool isSegmentBottom(int marker) {
    return marker == MARKER_END || marker == MARKER_FRUIT_END || marker == MARKER_PORTAL_IN;
}
// Cells where a piece comes in from above: nothing may slide into them sideways.
constexpr bool isFedTop(int marker) {
    return marker == MARKER_START || marker == MARKER_PORTAL_OUT;
}

// A portal: pieces that reach the entrance come out at the exit. An end not on the map is
// (-1, -1).
struct PortalPair {
    CellPos entrance, exit;
    bool complete() const {
        return entrance.x >= 0 && entrance.y >= 0 && exit.x >= 0 && exit.y >= 0;
    }
};

// A stretch of a column that gravity fills from its top down to its bottom row.
struct ColumnSegment {
    int top, bottom;
    bool operator==(const ColumnSegment&) const = default;
};

// The segments of one column, bottom up (no allocation: gravity asks at every landing).
struct ColumnSegments {
    std::array<ColumnSegment, kBoardSize> items{};
    int count = 0;

    void add(ColumnSegment s) { items[count++] = s; }
    bool empty() const { return count == 0; }
    const ColumnSegment* begin() const { return items.data(); }
    const ColumnSegment* end() const { return items.data() + count; }
};

struct Cells {
    // 0: not a cell of the board (a hole or outside the map); 1: a plain cell; 2 and 3: a cell
    // under one or two layers of ice.
    Grid<int> ice{};
    Grid<int> markers{};
    // At most one pair per portal number of the map.
    std::array<PortalPair, kBoardSize> portals{};

    // A cell of the board: pieces stand, fall and match only here.
    bool isBoardCell(int x, int y) const { return isOnGrid(x, y) && ice[x][y] > 0; }
    int markerAt(int x, int y) const { return markers[x][y]; }
    // The first complete portal pair whose exit is (x, y), or nullptr.
    const PortalPair* portalOfExit(int x, int y) const;
    // Takes one layer of ice off the cell: 1000 points for the last layer, 2000 for the one above
    // it, 0 (and nothing changed) where there is no ice.
    int breakIce(int x, int y);
    // The segments of column x, from the bottom up: each from a top marker down to the bottom
    // marker under it; a column without a complete pair of markers is one segment from its
    // highest to its lowest board cell (none when it has no cell).
    ColumnSegments segmentsOfColumn(int x) const;
    // Back to a board without cells, markers or portals.
    void clear();
};

}  // namespace board
