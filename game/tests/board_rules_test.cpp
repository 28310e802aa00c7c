// The board's rules on plain data, without a scene: the lines a piece makes, the moves a board
// offers and which of them is best, the colours of new pieces, the level's judgement, where the
// specials strike, what the board elements and the bonus pick, and the cells' ice and portals.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/bear_jump.h"
#include "board/bonus_picks.h"
#include "board/cell_clearing.h"
#include "board/cells.h"
#include "board/countdown_bomb.h"
#include "board/element_targets.h"
#include "board/fresh_colours.h"
#include "board/level_judgement.h"
#include "board/lines.h"
#include "board/move_search.h"
#include "board/special_reach.h"
#include "board/swap_outcome.h"

namespace board {
// Found by argument lookup, for the failure messages.
std::ostream& operator<<(std::ostream& out, const CellPos& c) {
    return out << "(" << c.x << "," << c.y << ")";
}
// A move prints as its pair, then the piece swapped in and the gap it goes to, for example
// (3,3)(4,3)(5,4)->(5,3).
std::ostream& operator<<(std::ostream& out, const Move& m) {
    return out << m.first << m.partner << m.mover << "->" << m.gap;
}
}  // namespace board

namespace {

using namespace board;

// Colours 1..5 with no two equal pieces one or two cells apart in a row or a column: no swap
// makes a line, and colour 6 is free for the patterns a test lays.
int baseColour(int x, int y) {
    // One or two steps along a row change the sum by 1 or 2, and along a column by 2 or 4. None of
    // these is a multiple of 5, so the colours differ. Cell (5, 3) gives 1 + 11 % 5 = 2.
    return 1 + (x + 2 * y) % 5;
}

// A full board without holes, whose plain pieces offer no move. A test lays its own pattern over
// it, so whatever the rules then find comes from that pattern.
struct Board {
    Cells cells;
    Occupants pieces;

    Board() {
        for (int x = 0; x < kBoardSize; ++x)
            for (int y = 0; y < kBoardSize; ++y) {
                // An ice value of 1 makes a bare board cell. 0 would make it a hole, and values
                // above 1 are layers that can be broken.
                cells.ice[x][y] = 1;
                put(x, y, baseColour(x, y));
            }
    }
    // Overwrites whatever the cell held, flags included: the new piece is present, placed and not
    // moving. Tests that need another state change the flags after this call, since a later put
    // would reset them.
    void put(int x, int y, int type, int power = POWER_NONE) {
        pieces[x][y] = {Piece{type, power}, true, true, false};
    }
    void put(const std::vector<CellPos>& at, int type) {
        for (CellPos c : at) put(c.x, c.y, type);
    }
    // Both searches run afresh on the current cells and pieces, so a test can alter the board
    // between two calls.
    std::vector<Move> moves() const { return findMoves(cells, pieces); }
    std::optional<Move> best() const { return searchMoves(cells, pieces).best; }
};

// The shape decides the result, not just the number of pieces: five in a row give a colour bomb
// and 400 points, five in an L an area bomb and 200. When a row of five also crosses a column of
// three, the row of five wins and the two extra pieces add no points.
TEST(BoardLines, WhatALineMakes) {
    struct Case {
        const char* name;
        std::vector<CellPos> colour;  // of colour 6, the piece at (4, 4) among them
        bool row, column;
        int special, points;  // points at combo 2
    } cases[] = {
        {"nothing", {{4, 4}, {5, 4}}, false, false, POWER_NONE, 0},
        {"three across", {{3, 4}, {4, 4}, {5, 4}}, true, false, POWER_NONE, 120},
        {"three upright", {{4, 3}, {4, 4}, {4, 5}}, false, true, POWER_NONE, 120},
        {"four across: stripes up", {{2, 4}, {3, 4}, {4, 4}, {5, 4}}, true, false, POWER_S, 240},
        {"four upright: stripes across",
         {{4, 1}, {4, 2}, {4, 3}, {4, 4}},
         false,
         true,
         POWER_H,
         240},
        {"five", {{2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}}, true, false, POWER_CS, 400},
        {"a row and a column", {{2, 4}, {3, 4}, {4, 4}, {4, 5}, {4, 6}}, true, true, POWER_BZ, 200},
        {"five across a column",
         {{2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {4, 5}, {4, 6}},
         true,
         true,
         POWER_CS,
         400},
        // Longer than five makes nothing but its pieces' points.
        {"six", {{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}}, true, false, POWER_NONE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board b;
        b.put(c.colour, 6);
        // The lines are read from (4, 4), which is why each pattern contains that cell. Colour 6
        // doesn't occur on the base board, so a run is exactly as long as it was laid.
        Lines l = linesThrough(b.pieces, 4, 4);
        EXPECT_EQ(l.hasRow(), c.row);
        EXPECT_EQ(l.hasColumn(), c.column);
        EXPECT_EQ(l.special(), c.special);
        EXPECT_EQ(l.points(2), c.points);
    }
}

TEST(BoardLines, PiecesOnTheirWayAndOtherCellsBreakALine) {
    Board b;
    b.put({{2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}}, 6);
    b.pieces[5][4].moving = true;  // still falling into its cell
    b.pieces[2][4].present = false;
    // Both ends of the run are inclusive columns. It stops before the moving piece at 5 and the
    // absent one at 2, leaving columns 3 to 4, which is two pieces and so no line.
    Lines l = linesThrough(b.pieces, 4, 4);
    EXPECT_EQ(l.left, 3);
    EXPECT_EQ(l.right, 4);
    EXPECT_FALSE(l.any());
    // A blocker or a hole is no colour to run through.
    b.put(4, 4, TYPE_BLOCKER, POWER_BLOCK);
    EXPECT_FALSE(linesThrough(b.pieces, 4, 4).any());
    // A default occupant stands for an empty cell.
    b.pieces[4][4] = {};
    EXPECT_FALSE(linesThrough(b.pieces, 4, 4).any());
}

// Two specials combine, whatever their colours. A colour bomb next to an ordinary colour goes off
// by itself, and the outcome tells which side it is on. A countdown piece counts as an ordinary
// colour here, and a striped piece swapped with a plain one has to make a line like any other
// swap.
TEST(BoardSwaps, WhatASwapDoes) {
    struct Case {
        Piece first, second;
        SwapOutcome outcome;
    } cases[] = {
        {{1}, {2}, SwapOutcome::Lines},
        {{1, POWER_H}, {2}, SwapOutcome::Lines},
        {{1, POWER_H}, {2, POWER_S}, SwapOutcome::CombineSpecials},
        {{1, POWER_CS}, {2, POWER_BZ}, SwapOutcome::CombineSpecials},
        {{1, POWER_CS}, {1, POWER_CS}, SwapOutcome::CombineSpecials},
        {{1, POWER_CS}, {2}, SwapOutcome::FirstIsBomb},
        {{1, POWER_CS}, {2, POWER_DL, 3}, SwapOutcome::FirstIsBomb},
        {{4}, {1, POWER_CS}, SwapOutcome::SecondIsBomb},
        {{1, POWER_CS}, {TYPE_FRUIT_CM}, SwapOutcome::Lines},  // fruit is no colour
        {{TYPE_MOVABLE_BLOCKER}, {1, POWER_CS}, SwapOutcome::Lines},
    };
    for (const Case& c : cases)
        EXPECT_EQ(swapOutcome(c.first, c.second), c.outcome)
            << c.first.type << ":" << c.first.power << " with " << c.second.type << ":"
            << c.second.power;
}

TEST(BoardMoves, EveryPatternIsFoundOnce) {
    // Each pattern laid in colour 6 around (3, 3): A, its partner, the piece swapped in, the gap.
    const Move patterns[] = {
        {{3, 3}, {4, 3}, {5, 4}, {5, 3}}, {{3, 3}, {4, 3}, {5, 2}, {5, 3}},
        {{3, 3}, {4, 3}, {6, 3}, {5, 3}}, {{3, 3}, {4, 3}, {2, 4}, {2, 3}},
        {{3, 3}, {4, 3}, {2, 2}, {2, 3}}, {{3, 3}, {4, 3}, {1, 3}, {2, 3}},
        {{3, 3}, {5, 3}, {4, 4}, {4, 3}}, {{3, 3}, {5, 3}, {4, 2}, {4, 3}},
        {{3, 3}, {3, 4}, {4, 5}, {3, 5}}, {{3, 3}, {3, 4}, {2, 5}, {3, 5}},
        {{3, 3}, {3, 4}, {3, 6}, {3, 5}}, {{3, 3}, {3, 4}, {4, 2}, {3, 2}},
        {{3, 3}, {3, 4}, {2, 2}, {3, 2}}, {{3, 3}, {3, 4}, {3, 1}, {3, 2}},
        {{3, 3}, {3, 5}, {4, 4}, {3, 4}}, {{3, 3}, {3, 5}, {2, 4}, {3, 4}},
    };
    // The control: the bare board has no moves, so those found below are due to the pattern laid.
    EXPECT_TRUE(Board().moves().empty());
    for (const Move& p : patterns) {
        SCOPED_TRACE(::testing::Message() << p.first << p.partner << p.mover);
        Board b;
        b.put({p.first, p.partner, p.mover}, 6);
        // Comparing the whole list also catches a move reported twice or with its pair in the
        // other order.
        EXPECT_EQ(b.moves(), std::vector<Move>{p});
    }
}

// A single cell of a pattern that is known to work is changed per case. The piece swapped away
// must be able to move but needs no colour, so a movable blocker will do. The piece swapped in
// must be free to move as well, while a lock on the partner, which stays where it is, does not
// spoil the move.
TEST(BoardMoves, WhatCountsAsAMove) {
    struct Case {
        const char* name;
        CellPos cell;  // changed cell of pattern 1 laid at (3,3) (4,3) (5,4), swapping (5,3) away
        int type, power;
        bool found;
    };
    // The colour the base board already has at (5, 3), which is 2. With it the first case leaves
    // the board as it was, and the lock and cover cases differ from it in the power alone.
    const int k = baseColour(5, 3);
    const Case cases[] = {
        {"plain", {5, 3}, k, POWER_NONE, true},
        {"locked piece to swap away", {5, 3}, k, POWER_LOCK, false},
        {"covered piece to swap away", {5, 3}, k, POWER_COVER, false},
        {"blocker to swap away", {5, 3}, TYPE_BLOCKER, POWER_BLOCK, false},
        {"movable blocker to swap away", {5, 3}, TYPE_MOVABLE_BLOCKER, POWER_NONE, true},
        {"locked piece to swap in", {5, 4}, 6, POWER_LOCK, false},
        {"locked first piece", {3, 3}, 6, POWER_LOCK, false},
        {"locked partner", {4, 3}, 6, POWER_LOCK, true},
        {"striped partner", {4, 3}, 6, POWER_H, true},
        {"colour bomb of the colour swapped in", {5, 4}, 6, POWER_CS, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board b;
        b.put({{3, 3}, {4, 3}, {5, 4}}, 6);
        // Must come after the pattern is laid, because the changed cell may be one of its pieces.
        b.put(c.cell.x, c.cell.y, c.type, c.power);
        EXPECT_EQ(!b.moves().empty(), c.found);
    }
}

// The three pieces of the pattern and the piece in the gap are taken out one at a time, first as a
// piece on its way out and then as a hole under a piece that is still listed. Either one must be
// enough to lose the move.
TEST(BoardMoves, PiecesOnTheirWayOutAndHolesTakeNoPart) {
    for (CellPos gone : {CellPos{3, 3}, CellPos{4, 3}, CellPos{5, 4}, CellPos{5, 3}}) {
        SCOPED_TRACE(::testing::Message() << gone);
        Board b;
        b.put({{3, 3}, {4, 3}, {5, 4}}, 6);
        b.pieces[gone.x][gone.y].placed = false;
        EXPECT_TRUE(b.moves().empty());
        // Put back before the ice is cleared, so that the second check fails for the hole and not
        // for the piece. The board is rebuilt on the next pass, so the ice needs no restoring.
        b.pieces[gone.x][gone.y].placed = true;
        b.cells.ice[gone.x][gone.y] = 0;
        EXPECT_TRUE(b.moves().empty());
    }
}

// Each case lays competing moves and names the piece that the winner swaps. The order that comes
// out is five in a row, then an L, then four, then three. Between equal lines a special in the
// line or ice beneath it decides, then the lower row, then the first in column-major order.
TEST(BoardMoves, TheBestMove) {
    struct Case {
        const char* name;
        std::vector<CellPos> pieces;  // of colour 6
        std::vector<CellPos> ice;     // cells with one layer of ice
        CellPos mover;                // the piece the best move swaps
        // Left unset in most cases. The loop takes a negative x to mean that there is no striped
        // piece, so it relies on a default CellPos lying off the grid.
        CellPos striped{};            // a piece of colour 6 made a striped one
    };
    // The ice case has the same pieces as the one before it, where (7, 1) wins for being lower;
    // ice under two cells of the upper line turns the choice to (4, 4). In the last case the
    // striped piece at (3, 5) does the same for the upper line.
    const Case cases[] = {
        {"a line of four before an earlier three",
         {{1, 6}, {2, 6}, {3, 7}, {4, 1}, {5, 1}, {7, 1}, {6, 2}},
         {},
         {6, 2}},
        {"an L before a four",
         {{0, 0}, {1, 0}, {3, 0}, {2, 1}, {2, 4}, {3, 4}, {4, 2}, {4, 3}, {5, 4}},
         {},
         {5, 4}},
        {"a line of five before an L",
         {{2, 4}, {3, 4}, {4, 2}, {4, 3}, {5, 4}, {0, 7}, {1, 7}, {3, 7}, {4, 7}, {2, 8}},
         {},
         {2, 8}},
        {"equal lines: the lower one",
         {{2, 5}, {3, 5}, {4, 4}, {5, 0}, {6, 0}, {7, 1}},
         {},
         {7, 1}},
        {"equal lines: the one over ice",
         {{5, 0}, {6, 0}, {7, 1}, {2, 5}, {3, 5}, {4, 4}},
         {{2, 5}, {3, 5}},
         {4, 4}},
        {"equal lines at one height: the first in column-major order",
         {{0, 4}, {1, 4}, {2, 5}, {5, 4}, {6, 4}, {7, 5}},
         {},
         {2, 5}},
        {"a line through a special before a plain one",
         {{2, 5}, {3, 5}, {4, 4}, {5, 1}, {6, 1}, {7, 2}},
         {},
         {4, 4},
         {3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board b;
        b.put(c.pieces, 6);
        // A value of 2 is the bare cell plus one layer that can be broken.
        for (CellPos p : c.ice) b.cells.ice[p.x][p.y] = 2;
        // Laid over the plain piece of colour 6 already there, so the line itself stays the same.
        if (c.striped.x >= 0) b.put(c.striped.x, c.striped.y, 6, POWER_H);
        std::optional<Move> best = b.best();
        ASSERT_TRUE(best);
        EXPECT_EQ(best->mover, c.mover);
    }
    // Without any move there is no best one, and the result is empty rather than a default move.
    EXPECT_FALSE(Board().best());
}

// A swap with a cell off the grid is no move, even where the pieces beside the edge would line
// up with the piece moved there.
TEST(BoardMoves, ASwapOffTheGridRatesNothing) {
    Board b;
    b.put({{7, 4}, {8, 4}, {3, 3}, {5, 1}, {6, 1}, {7, 2}}, 6);
    // The control: a swap on the grid gets a rating above zero, so the zeros below come from the
    // cell off the grid and not from the pattern.
    EXPECT_GT(rateMove(b.cells, b.pieces, {7, 2}, {7, 1}), 0) << "a line of three on the grid";
    // Moved to column 9, the piece would extend the pair at (7, 4) and (8, 4) to three, so the
    // target has to be checked before the lines are looked at.
    EXPECT_EQ(rateMove(b.cells, b.pieces, {3, 3}, {9, 4}), 0);
    // Here it is the cell the piece comes from that is off the grid.
    EXPECT_EQ(rateMove(b.cells, b.pieces, {-1, 4}, {0, 4}), 0);
}

// A colour is barred when the two cells next to the empty one on the same side both have it, since
// a new piece of that colour would complete three. In the case with a pair on each side, colours 1
// to 4 are barred in turn and 5 is left.
TEST(BoardFreshColours, NoColourThatTwoPiecesOnOneSideLineUp) {
    struct Case {
        const char* name;
        std::vector<std::pair<CellPos, Piece>> around;  // of the empty cell (4, 4)
        int colours;
        std::vector<int> allowed;
    } cases[] = {
        {"all colours of the level", {}, 4, {1, 2, 3, 4}},
        {"no more than six", {}, 9, {1, 2, 3, 4, 5, 6}},
        {"a pair on each side",
         {{{2, 4}, {1}},
          {{3, 4}, {1}},
          {{5, 4}, {2}},
          {{6, 4}, {2}},
          {{4, 2}, {3}},
          {{4, 3}, {3}},
          {{4, 5}, {4}},
          {{4, 6}, {4}}},
         5,
         {5}},
        {"two apart is no pair", {{{2, 4}, {1}}, {{3, 4}, {2}}, {{5, 4}, {1}}}, 3, {1, 2, 3}},
        {"a special of the colour counts", {{{2, 4}, {2, POWER_H}}, {{3, 4}, {2}}}, 3, {1, 3}},
        {"blockers are no colour",
         {{{2, 4}, {TYPE_BLOCKER, POWER_BLOCK}}, {{3, 4}, {TYPE_BLOCKER, POWER_BLOCK}}},
         2,
         {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from an empty grid instead of the Board fixture, whose base colours would be
        // neighbours too.
        Occupants pieces;
        for (const auto& [at, piece] : c.around) pieces[at.x][at.y] = {piece, true, true, false};
        EXPECT_EQ(coloursMakingNoLine(pieces, 4, 4, c.colours), c.allowed);
    }
    // At the edge the missing side has no pair.
    Occupants pieces;
    // The pair of colour 3 lies to the right of the corner cell. The cells to the left and below
    // are off the grid, must not be read, and bar nothing.
    pieces[1][0] = pieces[2][0] = {Piece{3}, true, true, false};
    EXPECT_EQ(coloursMakingNoLine(pieces, 0, 0, 3), (std::vector<int>{1, 2}));
}

// A threshold is reached by equalling it: 999 gives no star and 1000 gives one. Every kind of
// level needs the first star's score, and the ice, fruit and collection kinds also need their own
// counters down to zero or below, so an overshoot such as -2 counts as done.
TEST(BoardJudgement, StarsAndGoals) {
    data::LevelItem level;
    level.onestar = 1000;
    level.twostar = 2000;
    level.threestar = 3000;
    // The first entry spells out its type because the list takes its element type from it; the
    // bare braces after it convert to the same pair.
    for (auto [score, stars] : {std::pair{999, 0}, {1000, 1}, {1999, 1}, {2000, 2}, {3000, 3}})
        EXPECT_EQ(starsForScore(level, score), stars) << score;

    struct Case {
        const char* name;
        int kind;
        // Filled in the order score, ice left, fruit left, targets left. Counters not given are
        // zero, which is to say met.
        Goals progress;
        bool won;
    } cases[] = {
        {"score reached", data::LevelItem::kScore, {1000}, true},
        {"score short", data::LevelItem::kScore, {999}, false},
        {"timed: the score only", data::LevelItem::kTimed, {1000, 5, {1, 1}, {1, 1, 1}}, true},
        {"ice cleared", data::LevelItem::kIce, {1000, 0}, true},
        {"ice left", data::LevelItem::kIce, {5000, 1}, false},
        {"ice cleared, score short", data::LevelItem::kIce, {999, 0}, false},
        {"fruit down", data::LevelItem::kFruit, {1000, 0, {0, -1}}, true},
        {"fruit left", data::LevelItem::kFruit, {1000, 0, {0, 1}}, false},
        {"targets collected", data::LevelItem::kCollect, {1000, 0, {}, {0, -2, 0}}, true},
        {"a target left", data::LevelItem::kCollect, {1000, 0, {}, {0, 0, 1}}, false},
    };
    for (const Case& c : cases) {
        // The thresholds set above stay in place; the kind of level alone changes from case to
        // case.
        level.stageType = c.kind;
        EXPECT_EQ(goalsMet(level, c.progress), c.won) << c.name;
    }
}

// A low code is a colour and counts a piece of it whatever its power. Code 7 counts striped pieces
// of both directions, 8 colour bombs and 9 area bombs, all regardless of colour. Code 0 counts
// nothing. A bomb that goes off in two stages is counted at the first, or it would be collected
// twice.
TEST(BoardJudgement, WhatACollectionTargetCounts) {
    struct Case {
        int code;
        Piece piece;
        int stage;
        bool counts;
    } cases[] = {
        {3, {3}, 0, true},
        {3, {3, POWER_H}, 0, true},
        {3, {4}, 0, false},
        {7, {2, POWER_S}, 0, true},
        {7, {2, POWER_H}, 0, true},
        {7, {2, POWER_BZ}, 0, false},
        {8, {2, POWER_CS}, 0, true},
        {9, {2, POWER_BZ}, 0, true},
        {9, {2, POWER_BZ}, 1, false},  // the second stage of the same bomb
        {0, {2}, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(countsForTarget(c.code, c.piece, c.stage), c.counts)
            << c.code << " " << c.piece.type << ":" << c.piece.power << " stage " << c.stage;
}

// Clearing is worth 60, with 1000 more when a lock, a cover or a layer is taken off and 3000 more
// for a countdown piece, hence 3060. What is left shows that a clear removes one thing at a time:
// a covered and locked piece keeps its lock, and a blocker one layer up becomes the basic blocker.
// A cover gives way to a clear in the next cell, while a lock does not.
TEST(BoardClearing, WhatClearingACellDoes) {
    struct Case {
        Piece piece;
        int points;
        std::optional<Piece> left;
        NeighbourHit asNeighbour;
    } cases[] = {
        {{3}, 60, std::nullopt, NeighbourHit::None},
        {{3, POWER_H}, 60, std::nullopt, NeighbourHit::None},
        {{3, POWER_DL, 4}, 3060, std::nullopt, NeighbourHit::None},
        {{3, POWER_LOCK}, 1060, Piece{3}, NeighbourHit::None},
        {{3, POWER_COVER}, 1060, Piece{3}, NeighbourHit::Cleared},
        {{3, POWER_LOCK_COVER}, 1060, Piece{3, POWER_LOCK}, NeighbourHit::Cleared},
        {{TYPE_BLOCKER, POWER_BLOCK}, 1060, std::nullopt, NeighbourHit::Cleared},
        {{TYPE_BLOCKER + 1, POWER_BLOCK},
         1060,
         Piece{TYPE_BLOCKER, POWER_BLOCK},
         NeighbourHit::LosesLayer},
        {{TYPE_BLOCKER + 2, POWER_BLOCK},
         1060,
         Piece{TYPE_BLOCKER + 1, POWER_BLOCK},
         NeighbourHit::LosesLayer},
        {{TYPE_BLOCKER + 4, POWER_BLOCK}, 60, std::nullopt, NeighbourHit::LosesLayer},
        {{TYPE_CHOCOLATE, POWER_BLOCK}, 1060, std::nullopt, NeighbourHit::Cleared},
        {{TYPE_MOVABLE_BLOCKER}, 60, std::nullopt, NeighbourHit::Cleared},
        {{TYPE_BOX, POWER_BLOCK}, 60, std::nullopt, NeighbourHit::Opens},
        {{TYPE_BEAR, POWER_BLOCK}, 60, std::nullopt, NeighbourHit::FallsAsleep},
        {{TYPE_BEAR, POWER_SLEEP}, 60, std::nullopt, NeighbourHit::None},
        {{TYPE_CHOCOLATE_SOURCE, POWER_BLOCK}, 60, std::nullopt, NeighbourHit::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.piece.type) + ":" + std::to_string(c.piece.power));
        EXPECT_EQ(pointsForClearing(c.piece), c.points);
        std::optional<Piece> left = leftAfterClearing(c.piece);
        // Has to stop the test on a mismatch, because both optionals are read below after testing
        // just one of them.
        ASSERT_EQ(left.has_value(), c.left.has_value());
        if (left) {
            EXPECT_EQ(left->type, c.left->type);
            EXPECT_EQ(left->power, c.left->power);
        }
        EXPECT_EQ(neighbourHit(c.piece), c.asNeighbour);
    }
}

// The search takes the first source in column-major order that has a usable neighbour and tries
// up, then right, before the other sides. In the machine case, (0, 0) is shut in by a colour bomb
// and a fruit, so the turn passes to (8, 8). Two of its sides are off the grid and (8, 7) is a
// portal end, which leaves (7, 8).
TEST(BoardElements, WhatChocolateAndMachinesTakeNext) {
    struct Case {
        const char* name;
        std::vector<std::pair<CellPos, Piece>> puts;  // on a board of plain colours
        std::vector<CellPos> portalEnds;
        // The two searches are independent: a machine is no source for chocolate, and chocolate is
        // none for a machine.
        std::optional<CellPos> chocolate, machine;
    } cases[] = {
        {"nothing to spread from", {}, {}, std::nullopt, std::nullopt},
        {"up first", {{{4, 4}, {TYPE_CHOCOLATE, POWER_BLOCK}}}, {}, CellPos{4, 5}, std::nullopt},
        {"from the source too, then right",
         {{{4, 4}, {TYPE_CHOCOLATE_SOURCE, POWER_BLOCK}}, {{4, 5}, {2, POWER_H}}},
         {},
         CellPos{5, 4},
         std::nullopt},
        {"no special, fruit or portal end",
         {{{0, 0}, {TYPE_MACHINE, POWER_BLOCK}},
          {{0, 1}, {2, POWER_CS}},
          {{1, 0}, {TYPE_FRUIT_CM}},
          {{8, 8}, {TYPE_MACHINE, POWER_BLOCK}}},
         {{8, 7}},
         std::nullopt,
         CellPos{7, 8}},
        {"the first source in column-major order",
         {{{6, 2}, {TYPE_CHOCOLATE, POWER_BLOCK}}, {{2, 6}, {TYPE_CHOCOLATE, POWER_BLOCK}}},
         {},
         CellPos{2, 7},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board b;
        for (const auto& [at, piece] : c.puts) b.put(at.x, at.y, piece.type, piece.power);
        for (CellPos p : c.portalEnds) b.cells.markers[p.x][p.y] = MARKER_PORTAL_OUT;
        EXPECT_EQ(chocolateSpreadTarget(b.cells, b.pieces), c.chocolate);
        EXPECT_EQ(machineTarget(b.cells, b.pieces), c.machine);
    }
    Board b;
    b.put(4, 4, TYPE_CHOCOLATE, POWER_BLOCK);
    // The cell above would be the first choice, but its piece is leaving, so the search goes on to
    // the right.
    b.pieces[4][5].placed = false;  // on its way out
    EXPECT_EQ(chocolateSpreadTarget(b.cells, b.pieces), (CellPos{5, 4}));
}

// The order matters as well as the cells, since it is the order in which they are hit. Squares and
// wide rows run column by column, a wide column row by row. Cells off the grid are dropped: radius
// 2 around (8, 4) keeps columns 6 to 8 and rows 2 to 6, 3 * 5 = 15 cells. Inside this test the
// name Cells is a plain list and hides the board's own type.
TEST(BoardSpecials, WhereABlastReachesAndInWhichOrder) {
    using Cells = std::vector<CellPos>;
    struct Case {
        const char* name;
        Cells reach;
        size_t size;
        Cells first;  // the cells hit first, in order
        CellPos last;
    } cases[] = {
        {"row", rowReach(3), 9, {{0, 3}, {1, 3}}, {8, 3}},
        {"column", columnReach(5), 9, {{5, 0}, {5, 1}}, {5, 8}},
        {"area bomb in a corner",
         squareReach(0, 0, 1),
         4,
         {{0, 0}, {0, 1}, {1, 0}, {1, 1}},
         {1, 1}},
        {"area bomb", squareReach(4, 4, 1), 9, {{3, 3}, {3, 4}, {3, 5}, {4, 3}}, {5, 5}},
        {"two area bombs at the edge", squareReach(8, 4, 2), 15, {{6, 2}, {6, 3}}, {8, 6}},
        {"wide row on the top edge", rowBandReach(8), 18, {{0, 7}, {0, 8}, {1, 7}}, {8, 8}},
        {"wide column", columnBandReach(4), 27, {{3, 0}, {4, 0}, {5, 0}, {3, 1}}, {5, 8}},
        {"wide column on the left edge", columnBandReach(0), 18, {{0, 0}, {1, 0}, {0, 1}}, {1, 8}},
        {"whole board", wholeBoardReach(), 81, {{0, 0}, {0, 1}}, {8, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to stop the test on a wrong size, because the lines below step into the list and
        // read its last element.
        ASSERT_EQ(c.reach.size(), c.size);
        EXPECT_EQ(Cells(c.reach.begin(), c.reach.begin() + long(c.first.size())), c.first);
        EXPECT_EQ(c.reach.back(), c.last);
        for (CellPos p : c.reach) EXPECT_TRUE(isOnGrid(p.x, p.y)) << p;
    }
}

TEST(BoardSpecials, TheColourBombFindsThePiecesOfItsColour) {
    Board b;
    b.put(7, 1, 6);
    b.put(2, 5, 6, POWER_H);  // a special of the colour is hit (and goes off)
    b.put(2, 3, 6, POWER_LOCK);
    b.put(4, 4, 6);
    b.pieces[4][4].present = false;  // an empty cell keeps no colour
    b.put(0, 0, TYPE_CHOCOLATE_SOURCE, POWER_BLOCK);
    // The targets come in column-major order, not in the order the pieces were laid, and a lock
    // does not protect a piece from being found.
    EXPECT_EQ(colourBombTargets(b.pieces, 6), (std::vector<CellPos>{{2, 3}, {2, 5}, {7, 1}}));
    EXPECT_TRUE(colourBombTargets(b.pieces, 0).empty());

    // The third argument is a second colour that the blast takes along with the first, so 2 is
    // taken although the main colour is 6.
    EXPECT_TRUE(takenByColourBlast(Piece{2}, 6, 2));
    EXPECT_FALSE(takenByColourBlast(Piece{3}, 6, 2));
    // Fruit and the fixed elements are no colour a blast takes.
    EXPECT_FALSE(takenByColourBlast(Piece{TYPE_FRUIT_XR}, TYPE_FRUIT_XR));
    EXPECT_FALSE(takenByColourBlast(Piece{TYPE_BEAR}, TYPE_BEAR));
}

// The order of the two specials makes no difference. The collection code is made of the two single
// codes, the smaller first: striped is 7, colour bomb 8 and area bomb 9, so an area bomb with a
// stripe gives 79 in both orders.
TEST(BoardSpecials, WhatTwoSpecialsMake) {
    struct Case {
        int a, b;
        SpecialPair pair;
        int code;
    } cases[] = {
        {POWER_BZ, POWER_BZ, SpecialPair::TwoAreaBombs, 99},
        {POWER_CS, POWER_CS, SpecialPair::TwoColourBombs, 88},
        {POWER_S, POWER_H, SpecialPair::TwoStriped, 77},
        {POWER_H, POWER_H, SpecialPair::TwoStriped, 77},
        {POWER_BZ, POWER_CS, SpecialPair::AreaBombAndColourBomb, 89},
        {POWER_CS, POWER_BZ, SpecialPair::AreaBombAndColourBomb, 89},
        {POWER_BZ, POWER_S, SpecialPair::AreaBombAndStriped, 79},
        {POWER_H, POWER_BZ, SpecialPair::AreaBombAndStriped, 79},
        {POWER_CS, POWER_H, SpecialPair::ColourBombAndStriped, 78},
        {POWER_S, POWER_CS, SpecialPair::ColourBombAndStriped, 78},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(specialPairOf(c.a, c.b), c.pair) << c.a << "+" << c.b;
        EXPECT_EQ(collectionCodeOf(c.pair), c.code) << c.a << "+" << c.b;
    }
    // The direction alternates with the index, starting with POWER_S at 0.
    EXPECT_EQ((std::vector<int>{convertedStripePower(0), convertedStripePower(1),
                                convertedStripePower(2)}),
              (std::vector<int>{POWER_S, POWER_H, POWER_S}));
}

// The expected values are the pulse, the new countdown and whether the bomb goes off. The pulse
// starts when the count drops from 3 to 2, and the bomb goes off on reaching 0. A count that is
// already 0 stays there and goes off again instead of turning negative.
TEST(BoardElements, ACountdownBombAtTheEndOfAMove) {
    struct Case {
        int countdown;
        CountdownTick tick;
    } cases[] = {
        {5, {false, 4, false}}, {4, {false, 3, false}}, {3, {true, 2, false}},
        {2, {true, 1, false}},  {1, {true, 0, true}},   {0, {true, 0, true}},
    };
    for (const Case& c : cases) {
        const CountdownTick got = tickCountdown(c.countdown);
        EXPECT_EQ(got.pulses, c.tick.pulses) << c.countdown;
        EXPECT_EQ(got.countdown, c.tick.countdown) << c.countdown;
        EXPECT_EQ(got.goesOff, c.tick.goesOff) << c.countdown;
    }
}

TEST(BoardElements, TheBearLandsOnAPlainPiece) {
    Board b;
    // Blockers everywhere remove the landing places that the base colours would offer, so the
    // candidates below are exactly the plain pieces laid after this.
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) b.put(x, y, TYPE_BLOCKER, POWER_BLOCK);
    EXPECT_TRUE(bearLandingCells(b.pieces).empty());
    // With no candidate the draw gives an empty result, which the caller has to test before using
    // it.
    EXPECT_EQ(drawBearLanding(b.pieces), std::nullopt);

    b.put(6, 2, 3);
    b.put(1, 7, 4);
    b.put(1, 1, 5);
    b.put(2, 2, 3, POWER_H);  // a special is no landing
    b.put(3, 3, 2, POWER_LOCK);
    b.put(4, 4, 2);
    b.pieces[4][4].placed = false;  // on its way out
    b.put(5, 5, TYPE_FRUIT_XR);
    const std::vector<CellPos> cells{{1, 1}, {1, 7}, {6, 2}};
    EXPECT_EQ(bearLandingCells(b.pieces), cells);
    // The draw is random, so it is repeated and checked for membership in the candidates rather
    // than for a particular cell.
    for (int i = 0; i < 20; ++i) {
        const std::optional<CellPos> at = drawBearLanding(b.pieces);
        ASSERT_TRUE(at);
        EXPECT_NE(std::find(cells.begin(), cells.end(), *at), cells.end()) << *at;
    }
}

TEST(BoardBonus, WhatTheBonusPicks) {
    Board b;
    b.pieces[0][0] = {};
    b.put(0, 1, TYPE_BLOCKER, POWER_BLOCK);
    b.put(0, 2, 4, POWER_S);
    const std::vector<CellPos> occupied = occupiedCells(b.pieces), colours = colourCells(b.pieces);
    // 81 cells less the emptied one are 80 occupied, and less the blocker 79 hold a colour. The
    // striped piece at (0, 2) still counts as a colour, which makes it the first of them.
    ASSERT_EQ(occupied.size(), 80u);
    EXPECT_EQ(occupied.front(), (CellPos{0, 1}));
    ASSERT_EQ(colours.size(), 79u);
    EXPECT_EQ(colours.front(), (CellPos{0, 2}));

    const std::vector<CellPos> few{{1, 1}, {2, 2}, {3, 3}};
    // Covers nothing asked for, fewer than there are, exactly as many, and more. Asking for 5 of 3
    // cells yields all 3 instead of repeating some.
    for (int count : {0, 2, 3, 5}) {
        const std::vector<CellPos> drawn = drawDistinctCells(few, count);
        EXPECT_EQ(drawn.size(), size_t(std::min(count, 3))) << count;
        std::set<std::pair<int, int>> seen;
        for (CellPos c : drawn) {
            EXPECT_NE(std::find(few.begin(), few.end(), c), few.end()) << c;
            // The insertion reports false for a cell already in the set, which is how a repeat is
            // noticed.
            EXPECT_TRUE(seen.insert({c.x, c.y}).second) << "drawn twice: " << c;
        }
    }
    EXPECT_TRUE(drawDistinctCells({}, 3).empty());
}

// The value counts the bare cell as 1, so 3 means two layers to break. The points are 1000 for
// each layer still there before the break: 2000 at value 3, then 1000 at value 2. At 1 nothing
// more breaks, for taking it to 0 would turn the cell into a hole.
TEST(BoardCells, IceBreaksALayerAtATime) {
    Cells cells;
    cells.ice[2][3] = 3;
    EXPECT_EQ(cells.breakIce(2, 3), 2000);
    EXPECT_EQ(cells.ice[2][3], 2);
    EXPECT_EQ(cells.breakIce(2, 3), 1000);
    EXPECT_EQ(cells.ice[2][3], 1);
    EXPECT_EQ(cells.breakIce(2, 3), 0);
    EXPECT_EQ(cells.ice[2][3], 1);
    EXPECT_TRUE(cells.isBoardCell(2, 3));
    EXPECT_EQ(cells.breakIce(0, 0), 0) << "a hole has no ice";
    EXPECT_FALSE(cells.isBoardCell(0, 0));
    EXPECT_FALSE(cells.isBoardCell(9, 3));
}

// A segment is a top row and a bottom row, listed from the lowest up. Markers pair a top with the
// bottom beneath it, so a portal splits column 4 into 8 to 5 and 3 to 0. Without a complete pair
// the column is one segment from its highest to its lowest cell, holes included: rows 1, 2, 3 and
// 6 give 6 to 1.
TEST(BoardCells, ColumnSegments) {
    struct Case {
        const char* name;
        std::vector<int> rows;                     // board cells of column 4
        std::vector<std::pair<int, int>> markers;  // row, marker
        std::vector<ColumnSegment> segments;
    } cases[] = {
        {"no cell", {}, {}, {}},
        {"unmarked: highest to lowest cell", {1, 2, 3, 6}, {}, {{6, 1}}},
        {"one marked segment",
         {0, 1, 2, 3, 4, 5, 6, 7, 8},
         {{8, MARKER_START}, {0, MARKER_END}},
         {{8, 0}}},
        {"two halves over a portal",
         {0, 1, 2, 3, 5, 6, 7, 8},
         {{8, MARKER_START}, {5, MARKER_PORTAL_IN}, {3, MARKER_PORTAL_OUT}, {0, MARKER_FRUIT_END}},
         {{3, 0}, {8, 5}}},
        {"a begin that nothing feeds", {0, 1, 2}, {{2, MARKER_BEGIN}, {0, MARKER_END}}, {{2, 0}}},
        {"a top without a bottom: one unmarked segment",
         {0, 1, 2, 3},
         {{3, MARKER_START}},
         {{3, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cells cells;
        // Rows not listed keep the default ice of 0 and so are holes.
        for (int y : c.rows) cells.ice[4][y] = 1;
        for (auto [y, m] : c.markers) cells.markers[4][y] = m;
        const ColumnSegments found = cells.segmentsOfColumn(4);
        EXPECT_EQ(std::vector<ColumnSegment>(found.begin(), found.end()), c.segments);
    }
}

TEST(BoardCells, APortalIsFoundByItsExitOnceBothEndsAreOnTheMap) {
    Cells cells;
    // The first and third portals share the exit (6, 3) but differ in their entrance, which shows
    // which of them the lookup returns.
    cells.portals[0] = {{2, 5}, {6, 3}};
    cells.portals[1].exit = {4, 3};  // its entrance is missing
    cells.portals[2] = {{3, 5}, {6, 3}};
    // Has to stop the test on null, because the next line reads through the pointer.
    ASSERT_NE(cells.portalOfExit(6, 3), nullptr);
    EXPECT_EQ(cells.portalOfExit(6, 3)->entrance, (CellPos{2, 5})) << "the first pair";
    EXPECT_EQ(cells.portalOfExit(4, 3), nullptr);
    EXPECT_EQ(cells.portalOfExit(2, 5), nullptr) << "an entrance is no exit";
    // Clearing must empty the portals as well, or a lookup on the next map could return a pair
    // from the last one.
    cells.clear();
    EXPECT_EQ(cells.portalOfExit(6, 3), nullptr);
}

}  // namespace
