// Gravity on the board's own data, without a scene: the pieces in their cells, the column falls
// and the pieces coming in, portals, slides into holes and the holes nothing reaches.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/gravity.h"
#include "board/new_piece_codes.h"
#include "board/pieces.h"
#include "engine/base/random.h"

namespace {

using namespace board;

// A piece shown on the board.
Pieces::Handle shownPiece(int type, int power = POWER_NONE) {
    auto p = std::make_shared<BoardPiece>();
    p->type = type;
    p->power = power;
    // A piece that is not shown never counts as standing in a cell. The piece has no place yet:
    // the caller still has to set its cell and list it.
    p->setShown(true);
    return p;
}

// A small board drawn as text, rows from the top down, column x at character x: '#' no board
// cell (as is every cell beyond the text), '.' an empty cell, 'a'..'f' a piece of colour 1..6,
// 'B' a blocker, 'L' a locked piece of colour 1.
struct TextBoard {
    Cells cells;
    Pieces pieces;
    // Number of text rows; text() prints just these, so a piece above them would not show.
    int height;

    explicit TextBoard(const std::vector<std::string>& rows) : height(int(rows.size())) {
        for (int r = 0; r < height; ++r)
            for (int x = 0; x < int(rows[r].size()); ++x) {
                // The first text row is the top one, while y counts from the bottom: with three
                // rows, row 0 is y 2 and row 2 is y 0.
                const int y = height - 1 - r;
                const char ch = rows[r][x];
                if (ch == '#') continue;
                // A nonzero ice value makes this a board cell. It is set before the piece is
                // chosen, so '.' gives a board cell with nothing in it.
                cells.ice[x][y] = 1;
                Pieces::Handle p;
                if (ch >= 'a' && ch <= 'f') p = shownPiece(ch - 'a' + 1);
                if (ch == 'B') p = shownPiece(TYPE_BLOCKER, POWER_BLOCK);
                if (ch == 'L') p = shownPiece(1, POWER_LOCK);
                if (!p) continue;
                // Both writes are needed: a piece stands in a cell only if the cell lists it and
                // the piece's own cell agrees.
                p->setCell({x, y});
                pieces.list(x, y, p);
            }
        // Comes last, when the ice values of the whole text are in place.
        pieces.setBoardCells(cells);
    }
    // Writes the board back in the constructor's letters, top row first, with '/' after each row.
    // Board-less cells at the right end are cut, so a board of one column holding 'f' over an
    // empty cell reads "f/./".
    std::string text() const {
        std::string out;
        for (int y = height - 1; y >= 0; --y) {
            for (int x = 0; x < kBoardSize; ++x) {
                if (!cells.isBoardCell(x, y)) {
                    out += '#';
                    continue;
                }
                // Goes by standing, not by listing: a piece that is hidden, leaving or listed in a
                // cell it has left prints as '.'.
                const BoardPiece* p = pieces.standsAt(x, y) ? pieces.at(x, y) : nullptr;
                out += !p                        ? '.'
                       : p->type == TYPE_BLOCKER ? 'B'
                       : p->power == POWER_LOCK  ? 'L'
                                                 : char('a' + p->type - 1);
            }
            while (!out.empty() && out.back() == '#') out.pop_back();
            out += '/';
        }
        return out;
    }
};

// New pieces of colour 6 ('f'), one per call, the cells asked for noted in order.
struct FakeNewPieces final : NewPieces {
    // Entries look like "top 0,2": which of the two calls it was, then the cell to be filled, not
    // the place the piece comes from.
    std::vector<std::string> asked;
    int failing = 0;  // the first calls find no picture: nothing is made
    Pieces::Handle atSegmentTop(int x, int y) override { return make("top", x, y); }
    Pieces::Handle inHole(int x, int y) override { return make("hole", x, y); }
    Pieces::Handle make(const char* where, int x, int y) {
        // Noted before the failure check, so a request that yields no piece is listed as well.
        asked.push_back(std::string(where) + " " + std::to_string(x) + "," + std::to_string(y));
        if (failing > 0) {
            --failing;
            return nullptr;
        }
        return shownPiece(6);
    }
};

// One switch for the whole board: it lets a test hold back the slides without changing the pieces.
struct AllowSlides final : SlideFilter {
    bool allow = true;
    bool maySlide(const BoardPiece&) const override { return allow; }
};

// Gives a move as text, such as "fall 0,2>0,0", with " again" added if the piece was already
// falling and " passing" if it was coming through a portal.
std::string describe(const PieceMove& m) {
    // Indexed by the move's kind, so the words must keep the order of that enum.
    static const char* kinds[] = {"fall", "teleport", "slide", "enter", "appear"};
    std::string s = kinds[int(m.kind)];
    s += " " + std::to_string(m.from.x) + "," + std::to_string(m.from.y) + ">" +
         std::to_string(m.to.x) + "," + std::to_string(m.to.y);
    if (m.wasFalling) s += " again";
    if (m.wasPassing) s += " passing";
    return s;
}

// Keeps the order of the moves, so comparing the lists also checks which piece went first.
std::vector<std::string> describe(const PieceMoves& moves) {
    std::vector<std::string> out;
    for (const PieceMove& m : moves) out.push_back(describe(m));
    return out;
}

TEST(BoardPieces, APieceStandsOnlyInTheCellItBelongsToWhileShownAndNotLeaving) {
    Pieces pieces;
    Pieces::Handle a = shownPiece(1), b = shownPiece(2);
    a->setCell({2, 2});
    pieces.list(2, 2, a);
    EXPECT_TRUE(pieces.standsAt(2, 2));
    EXPECT_TRUE(pieces.stands(a.get()));
    EXPECT_FALSE(pieces.standsAt(-1, 2));

    // Moving on: the old cell forgets it, the new one lists it, and it is on its way.
    pieces.moveTo(a, 2, 1);
    // moveTo changes both sides at once, the lists of the two cells and the piece's own cell, and
    // marks the piece as moving.
    EXPECT_EQ(pieces.at(2, 2), nullptr);
    EXPECT_EQ(pieces.at(2, 1), a.get());
    EXPECT_TRUE(a->moving);
    // A cell that still lists a piece that has moved on does not hold it.
    pieces.list(2, 2, a);
    EXPECT_FALSE(pieces.standsAt(2, 2));
    EXPECT_TRUE(pieces.standsAt(2, 1));

    // Swapped pieces trade cells.
    b->setCell({3, 1});
    pieces.list(3, 1, b);
    // The swap has to exchange the pieces' own cells along with the listing; otherwise neither
    // would stand where it is now listed.
    pieces.swap(a, b);
    EXPECT_EQ(pieces.at(3, 1), a.get());
    EXPECT_EQ(pieces.at(2, 1), b.get());
    EXPECT_EQ(a->cell(), (CellPos{3, 1}));

    // Leaving and hiding do not unlist a piece: it stays in its cell's list but no longer stands
    // there.
    a->setLeaving(true);
    EXPECT_FALSE(pieces.standsAt(3, 1));
    b->setShown(false);
    EXPECT_FALSE(pieces.stands(b.get()));

    const Occupants o = pieces.occupants();
    // The snapshot keeps the two apart: present means the cell lists a piece, placed means that
    // piece stands there. The piece at (3,1) is leaving, so it is present but not placed, and it
    // is still moving since moveTo.
    EXPECT_TRUE(o[3][1].present);
    EXPECT_FALSE(o[3][1].placed);
    EXPECT_TRUE(o[3][1].moving);
    EXPECT_EQ(o[3][1].piece.type, 1);
    EXPECT_FALSE(o[0][0].present);
}

// The board keeps its answer as pieces are written; it must be the one a look at every cell gives.
bool scannedEmptyBoardCell(const Pieces& pieces, const Cells& cells) {
    // The slow reference answer. It must go on asking cell by cell and not use hasEmptyBoardCell,
    // or the comparison would prove nothing.
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y)
            if (cells.isBoardCell(x, y) && !pieces.standsAt(x, y)) return true;
    return false;
}

TEST(BoardPieces, AnEmptyBoardCellIsOneWhereNoPieceStandsAfterEveryKindOfWrite) {
    // Three board cells: a at (0,1), b at (1,1) and c at (1,0). The cell (0,0) is none, so a piece
    // moved there fills no hole.
    TextBoard board({"ab", "#c"});
    Pieces& pieces = board.pieces;
    const Pieces::Handle a = pieces.handleAt(0, 1), b = pieces.handleAt(1, 1),
                         c = pieces.handleAt(1, 0);
    // Starts outside the board, with no listing and a cell of its own that is not yet (1,1).
    const Pieces::Handle stray = shownPiece(4);
    struct Step {
        const char* what;
        std::function<void()> write;
        bool empty;
    };
    // Changes the piece alone, without a call on the board, so the board must learn of it from the
    // piece. The handle is captured by value, which keeps the piece alive after the board is
    // cleared.
    auto cellOf = [](const Pieces::Handle& p, int x, int y) {
        return [p, x, y] { p->setCell({x, y}); };
    };
    // The steps build on each other and cannot be reordered. For example, b belongs to (0,1) after
    // it has moved in, so listing it at (1,0) too leaves (1,0) empty; listing the stray piece
    // there, which got that cell in the swap, fills it again.
    const std::vector<Step> steps = {
        {"full", [] {}, false},
        {"leaving", [&] { b->setLeaving(true); }, true},
        {"back", [&] { b->setLeaving(false); }, false},
        {"hidden", [&] { c->setShown(false); }, true},
        {"shown", [&] { c->setShown(true); }, false},
        {"unlisted", [&] { pieces.list(0, 1, nullptr); }, true},
        {"listed again", [&] { pieces.list(0, 1, a); }, false},
        {"own cell moved off", cellOf(a, 5, 5), true},
        {"own cell back", cellOf(a, 0, 1), false},
        {"moved on, a cell left", [&] { pieces.moveTo(a, 0, 0); }, true},
        {"the other moves in", [&] { pieces.moveTo(b, 0, 1); }, true},
        {"a stray piece fills the hole", [&] { pieces.list(1, 1, stray); }, true},
        {"... once it belongs there", cellOf(stray, 1, 1), false},
        {"swapped", [&] { pieces.swap(stray, c); }, false},
        {"listed twice, one entry stale", [&] { pieces.list(1, 0, b); }, true},
        {"replaced", [&] { pieces.list(1, 0, stray); }, false},
        {"its own cell moved from where it is listed", cellOf(c, 1, 0), true},
        {"cleared", [&] { pieces.clear(); }, true},
        {"a piece no longer listed changes", cellOf(c, 1, 1), true},
    };
    for (const Step& step : steps) {
        // Both answers are asked for after each write, so a kept answer that goes stale is caught
        // at the step that caused it.
        step.write();
        EXPECT_EQ(pieces.hasEmptyBoardCell(board.cells), step.empty) << step.what;
        EXPECT_EQ(scannedEmptyBoardCell(pieces, board.cells), step.empty) << step.what;
    }
}

TEST(BoardPieces, APieceDroppedByABoardThatIsGoneCanStillChange) {
    Pieces::Handle kept = shownPiece(1);
    {
        Pieces pieces;
        // The handle is shared, so the piece outlives the board that listed it when the block
        // ends.
        pieces.list(0, 0, kept);
    }
    kept->setLeaving(true);  // must not reach the board that was
    Pieces other;
    // When listed here the piece is still leaving and belongs to another cell. The two writes
    // below lift these one after the other, and they must reach the new board.
    other.list(2, 2, kept);
    kept->setCell({2, 2});
    kept->setLeaving(false);
    EXPECT_TRUE(other.standsAt(2, 2));
}

TEST(BoardGravity, ColumnFallsAndPiecesComingIn) {
    struct Marker {
        int x, y, marker;
    };
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<Marker> markers;
        // The board afterwards as text() prints it: "f/f/b/a/" is one column with a at the bottom.
        std::string after;
        std::vector<std::string> moves;
        std::vector<std::string> asked;
        // What fillColumns returns: false when no piece fell and none came in, even if a hole is
        // left under a blocker.
        bool moved;
    } cases[] = {
        {"pieces fall to the bottom, the start feeds the top from above",
         {"b", "a", ".", "."},
         {{0, 3, MARKER_START}},
         "f/f/b/a/",
         {"fall 0,2>0,0", "fall 0,3>0,1", "enter 0,4>0,2", "enter 0,5>0,3"},
         {"top 0,2", "top 0,3"},
         true},
        {"a blocker holds the column up: the cells under it wait for a slide",
         {"a", "B", "."},
         {{0, 2, MARKER_START}},
         "a/B/./",
         {},
         {},
         false},
        {"a column whose top nothing feeds only falls",
         {".", "a", "."},
         {{0, 2, MARKER_BEGIN}, {0, 0, MARKER_END}},
         "././a/",
         {"fall 0,1>0,0"},
         {},
         true},
        {"each segment falls to its own bottom",
         {"a", ".", "b", "."},
         {{0, 3, MARKER_BEGIN}, {0, 2, MARKER_END}, {0, 1, MARKER_BEGIN}, {0, 0, MARKER_END}},
         "./a/./b/",
         {"fall 0,1>0,0", "fall 0,3>0,2"},
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextBoard board(c.rows);
        for (const Marker& m : c.markers) board.cells.markers[m.x][m.y] = m.marker;
        FakeNewPieces fresh;
        PieceMoves moves;
        // Fills from the bottom up. In the first case a drops from y 2 to 0 and b from 3 to 1,
        // which leaves y 2 and 3 to new pieces. Those start stacked above the top at y 4 and 5, so
        // both come down by two cells.
        EXPECT_EQ(fillColumns(board.pieces, board.cells, fresh, moves), c.moved);
        EXPECT_EQ(board.text(), c.after);
        EXPECT_EQ(describe(moves), c.moves);
        EXPECT_EQ(fresh.asked, c.asked);
        for (const PieceMove& m : moves) {
            // Holds because no piece here moves twice in a pass. The board is already in its final
            // state when the moves are handed out; they only tell how the pieces got there.
            EXPECT_EQ(board.pieces.at(m.to.x, m.to.y), m.piece.get()) << describe(m);
            EXPECT_TRUE(m.piece->moving);
        }
    }
}

TEST(BoardGravity, AFallingPieceGoesOnToTheNewCellAndEndsItsSegmentsPass) {
    TextBoard board({"b", "a", "."});
    board.cells.markers[0][2] = MARKER_START;
    // Marks the piece as still in its fall from an earlier pass, which is what the " again" below
    // reports.
    board.pieces.at(0, 1)->motion = Motion::Falling;
    FakeNewPieces fresh;
    PieceMoves moves;
    EXPECT_TRUE(fillColumns(board.pieces, board.cells, fresh, moves));
    EXPECT_EQ(describe(moves), std::vector<std::string>{"fall 0,1>0,0 again"});
    // Only a moves: b could drop to (0,1) and the start could feed the top, but a piece that is
    // still falling ends the pass for its segment.
    EXPECT_EQ(board.text(), "b/./a/") << "the rest of the segment waits for the next pass";
}

TEST(BoardGravity, APortalPassesItsEntrancePieceToItsExit) {
    // Column 0 ends in the entrance at (0, 0); column 1 starts at the exit (1, 2).
    auto rows = [](char entrance) {
        // Column 0 has a single board cell, the entrance itself; column 1 has three, with the exit
        // on top.
        return std::vector<std::string>{"#.", "#.", std::string(1, entrance) + "."};
    };
    auto addPortal = [](TextBoard& board) {
        board.cells.markers[0][0] = MARKER_PORTAL_IN;
        board.cells.markers[1][2] = MARKER_PORTAL_OUT;
        // The pair holds the entrance first, then the exit, and matches the two markers.
        board.cells.portals[1] = {{0, 0}, {1, 2}};
    };
    {
        TextBoard board(rows('a'));
        addPortal(board);
        FakeNewPieces fresh;
        PieceMoves moves;
        EXPECT_TRUE(fillColumns(board.pieces, board.cells, fresh, moves));
        // It comes out at the exit and falls on from there at once.
        EXPECT_EQ(describe(moves),
                  (std::vector<std::string>{"teleport 0,0>1,2", "fall 1,2>1,1 passing"}));
        // The piece stops at (1,1) although (1,0) is empty as well: after the portal it goes on by
        // one cell in this pass. The entrance is left empty.
        EXPECT_EQ(board.text(), "#./#a/../");
        EXPECT_TRUE(fresh.asked.empty()) << "an entrance that can pass later feeds nothing";
    }
    {
        // A locked piece never passes: the exit is fed like a column start.
        TextBoard board(rows('L'));
        addPortal(board);
        EXPECT_FALSE(portalCanPass(board.pieces, board.cells, 1, 2));
        FakeNewPieces fresh;
        PieceMoves moves;
        EXPECT_TRUE(fillColumns(board.pieces, board.cells, fresh, moves));
        // The requests run from the bottom cell to the top one, and the locked piece stays in the
        // entrance.
        EXPECT_EQ(fresh.asked, (std::vector<std::string>{"top 1,0", "top 1,1", "top 1,2"}));
        EXPECT_EQ(board.text(), "#f/#f/Lf/");
    }
    {
        // A piece on its way to the entrance passes later.
        TextBoard board(rows('a'));
        addPortal(board);
        board.pieces.at(0, 0)->moving = true;
        // Able to pass covers a piece that has yet to arrive. The exit therefore waits for it:
        // nothing moves in this pass, and no new piece is made that would take its place.
        EXPECT_TRUE(portalCanPass(board.pieces, board.cells, 1, 2));
        FakeNewPieces fresh;
        PieceMoves moves;
        EXPECT_FALSE(fillColumns(board.pieces, board.cells, fresh, moves));
        EXPECT_TRUE(moves.empty());
    }
}

TEST(BoardGravity, APieceWithoutAPictureLeavesItsCellEmptyAndTheNextComesInHigher) {
    TextBoard board({".", "."});
    board.cells.markers[0][1] = MARKER_START;
    FakeNewPieces fresh;
    // The request for the bottom cell fails and the one for the cell above succeeds.
    fresh.failing = 1;
    PieceMoves moves;
    EXPECT_TRUE(fillColumns(board.pieces, board.cells, fresh, moves));
    // The failed piece still counts for the starting height. The first one would have come from y
    // 2, so the second enters from y 3, and the bottom cell stays empty for a later pass.
    EXPECT_EQ(describe(moves), std::vector<std::string>{"enter 0,3>0,1"});
    EXPECT_EQ(board.text(), "f/./");
}

TEST(BoardGravity, SlidesIntoAHoleUnderABlocker) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        bool allow;
        int movingX;  // a piece there is on its way (-1: none)
        const char* slide;
    } cases[] = {
        {"from up-right first", {"bBa", "#.#"}, true, -1, "slide 2,1>1,0"},
        {"from up-left when up-right has none", {"bB.", "#.#"}, true, -1, "slide 0,1>1,0"},
        {"not a piece on its way", {"bBa", "#.#"}, true, 2, "slide 0,1>1,0"},
        {"none the scene holds back", {"bBa", "#.#"}, false, -1, ""},
        {"none into a hole fed from above", {"bab", "#.#"}, true, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextBoard board(c.rows);
        // Makes column 1 one that is fed from above, yet the hole at (1,0) gets nothing that way
        // while a blocker stands on the marked cell. In the last case a loose piece stands there
        // and can fall, so no slide is due.
        board.cells.markers[1][1] = MARKER_START;
        if (c.movingX >= 0) board.pieces.at(c.movingX, 1)->moving = true;
        AllowSlides filter;
        filter.allow = c.allow;
        // Gives at most one slide a call, and nothing if no neighbour may move.
        const std::optional<PieceMove> slide = slideIntoHole(board.pieces, board.cells, filter);
        EXPECT_EQ(slide ? describe(*slide) : "", c.slide);
        if (slide) {
            // The slide is already carried out on the board: the piece stands in the hole and is
            // marked as sliding.
            EXPECT_EQ(slide->piece->motion, Motion::Sliding);
            EXPECT_TRUE(board.pieces.standsAt(1, 0));
        }
    }
}

TEST(BoardGravity, ALandedPieceSlidesOnDownLeftThenDownRight) {
    // The lower row decides: with both sides open the piece goes left, with the left taken it goes
    // right, and with both taken it stays.
    struct Case {
        std::vector<std::string> rows;
        const char* slide;
    } cases[] = {
        {{"#a#", ".B."}, "slide 1,1>0,0"},
        {{"#a#", "bB."}, "slide 1,1>2,0"},
        {{"#a#", "bBc"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows[1]);
        TextBoard board(c.rows);
        const std::optional<PieceMove> slide = slideOnLanding(board.pieces, board.cells, 1, 1);
        EXPECT_EQ(slide ? describe(*slide) : "", c.slide);
    }
    // Nothing slides on from a segment's bottom.
    TextBoard board({"#a#", ".B."});
    // The same board as in the first case above, where the piece slid to (0,0), so the marker
    // alone makes the difference.
    board.cells.markers[1][1] = MARKER_END;
    EXPECT_FALSE(slideOnLanding(board.pieces, board.cells, 1, 1));
}

TEST(BoardGravity, EveryHoleLeftGetsANewPieceInPlace) {
    TextBoard board({".B", "a."});
    FakeNewPieces fresh;
    PieceMoves moves;
    EXPECT_TRUE(fillStrandedHoles(board.pieces, board.cells, fresh, moves));
    // A piece that appears has the same cell as start and end. The holes are taken column by
    // column, so (0,1) comes before (1,0).
    EXPECT_EQ(describe(moves), (std::vector<std::string>{"appear 0,1>0,1", "appear 1,0>1,0"}));
    EXPECT_EQ(board.text(), "fB/af/");
    moves.clear();
    // With the holes filled a second call finds no work and says so, which lets a caller repeat it
    // without an endless loop.
    EXPECT_FALSE(fillStrandedHoles(board.pieces, board.cells, fresh, moves));
}

TEST(BoardNewPieces, WhatComesInAtAColumnsTop) {
    struct Case {
        const char* name;
        // The first number is how many colours the level has. The pair is the fruit of either kind
        // still to bring down, and the number after it is how many fruits are kept in play at
        // once.
        RefillLevel level;
        RefillCounts counts;
        // The type is drawn at random, so a case gives the range it must lie in. The power is
        // fixed by the case.
        int lowestType, highestType, power;
        // refillCodes updates the counts itself. A fruit raises the number on the board by one,
        // and a returning bomb lowers the number to replace, as from 2 to 1. When fruit comes
        // first, the bomb stays owed.
        RefillCounts after;
    } cases[] = {
        {"a colour of the level", {3}, {}, 1, 3, POWER_NONE, {}},
        {"fruit while the board holds fewer than the level keeps in play",
         {5, true, false, {2, 1}, 2},
         {1, 0},
         TYPE_FRUIT_XR,
         TYPE_FRUIT_CM,
         POWER_NONE,
         {2, 0}},
        {"only the kind still to come",
         {5, true, false, {0, 3}, 2},
         {0, 0},
         TYPE_FRUIT_CM,
         TYPE_FRUIT_CM,
         POWER_NONE,
         {1, 0}},
        {"no more fruit than is left to bring down",
         {5, true, false, {1, 0}, 3},
         {1, 0},
         1,
         5,
         POWER_NONE,
         {1, 0}},
        {"a destroyed countdown bomb comes back", {4}, {0, 2}, 1, 4, POWER_DL, {0, 1}},
        {"but never as fruit",
         {4, true, false, {1, 0}, 1},
         {0, 1},
         TYPE_FRUIT_XR,
         TYPE_FRUIT_XR,
         POWER_NONE,
         {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint64_t seed = 1; seed <= 20; ++seed) {
            engine::Random::shared().seed(seed);
            // A fresh copy for each seed, since the call changes it; otherwise the second draw
            // would start from the counts the first one left.
            RefillCounts counts = c.counts;
            const Piece p = refillCodes(c.level, counts);
            EXPECT_GE(p.type, c.lowestType);
            EXPECT_LE(p.type, c.highestType);
            EXPECT_FALSE(p.type > 6 && p.type < TYPE_FRUIT_XR);
            EXPECT_EQ(p.power, c.power);
            EXPECT_EQ(counts.fruitOnBoard, c.after.fruitOnBoard);
            EXPECT_EQ(counts.bombsToReplace, c.after.bombsToReplace);
        }
    }
}

TEST(BoardNewPieces, TheSameSeedBringsTheSamePieces) {
    const RefillLevel timed{6, false, true};
    auto draw = [&](uint64_t seed) {
        // Reseeding the shared generator is what makes a draw repeatable, whatever was drawn
        // before.
        engine::Random::shared().seed(seed);
        std::vector<int> out;
        RefillCounts counts;
        int timers = 0;
        for (int i = 0; i < 2000; ++i) {
            const Piece p = refillCodes(timed, counts);
            out.push_back(p.type * 100 + p.power);
            timers += p.power == POWER_TIME;
            // Drawn in turn with the refills, so the repeat covers the two kinds of new piece in
            // one sequence.
            out.push_back(holeCodes(6).type);
        }
        // The count of timers goes in as the last element, where the checks below read it with
        // back().
        out.push_back(timers);
        return out;
    };
    const std::vector<int> first = draw(7);
    EXPECT_EQ(draw(7), first);
    // About one in fifty refills of a timed level carries five seconds.
    EXPECT_GT(first.back(), 15);
    // One in fifty of 2000 refills is about 40, so 16 to 69 leaves room for chance. With the seed
    // fixed the result changes only if the way pieces are drawn does.
    EXPECT_LT(first.back(), 70);
}

}  // namespace
