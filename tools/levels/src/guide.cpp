/*
 * Replays the tutorial's scripted swaps on a model of the board to find out whether a map works
 * with its guide. The guide table holds a step as a string of eleven numbers, which guideSteps
 * turns into GuideStep records. GuideSimulator::play carries out one swap: it finds the lines,
 * clears them, lets pieces fall and marks the pieces it can no longer be sure of. Steps must be
 * played in order, because a swap starts from the board the one before it left. checkGuide reports
 * swaps that fail, while guidePlayback and boardText print such a run as text.
 */
#include "guide.h"

#include <cstdio>
#include <map>

#include "level_tiles.h"

namespace levels {
namespace {

// The guide table of the game's levels (the boosters' guides show messages only).
const std::map<int, std::vector<const char*>>& guideTable() {
    // The numbers stand in the order parseStep reads them. "1,6,6,1,1,6,4,2,3,1,0" shows the hand
    // at (6,6) moving right, a rectangle 2 wide and 3 high from (6,4), and tip 1, not at the
    // bottom. A step that starts with 0 has no swap to play. checkContent compares the tip numbers
    // with those in mechanics(), so moving a tip to another level also moves the level where its
    // mechanic may first appear.
    static const std::map<int, std::vector<const char*>> table = {
        {1,
         {"1,6,6,1,1,6,4,2,3,1,0", "1,5,4,1,1,5,3,2,3,2,0", "1,4,2,2,1,3,2,3,2,3,0",
          "0,0,0,0,0,0,0,0,0,4,0"}},
        {2,
         {"1,6,6,1,1,6,4,2,4,5,1", "0,0,0,0,1,6,4,1,1,6,1", "1,6,3,2,1,5,3,3,2,7,1",
          "0,0,0,0,0,0,0,0,0,8,1"}},
        {3, {"0,0,0,0,0,0,0,0,0,9,0", "1,3,4,1,1,1,3,4,3,10,0", "1,3,2,2,1,2,2,3,2,11,0"}},
        {4, {"1,5,3,2,1,5,3,1,2,12,0", "0,0,0,0,0,0,0,0,0,23,0"}},
        {5, {"1,3,2,2,1,1,2,5,2,13,0", "1,3,2,2,1,3,2,1,2,14,0", "0,0,0,0,0,0,0,0,0,15,0"}},
        {6, {"0,0,0,0,1,2,3,5,6,16,1", "1,5,6,1,1,5,5,2,3,17,1", "0,0,0,0,1,3,4,3,4,18,1"}},
        {7, {"0,0,0,0,0,0,0,0,0,38,0"}},
        {9, {"0,0,0,0,1,4,1,1,3,19,0", "1,3,2,2,1,2,2,3,2,20,0", "0,0,0,0,1,5,2,1,7,21,1"}},
        {16, {"0,0,0,0,0,0,0,0,0,22,0"}},
        {31, {"0,0,0,0,0,0,0,0,0,24,0"}},
        {46, {"0,0,0,0,0,0,0,0,0,25,0"}},
        {61, {"0,0,0,0,0,0,0,0,0,200,0"}},
        {76, {"0,0,0,0,0,0,0,0,0,29,0"}},
        {99, {"0,0,0,0,0,0,0,0,0,26,0"}},
        {111, {"0,0,0,0,0,0,0,0,0,27,0"}},
        {131, {"0,0,0,0,0,0,0,0,0,28,0"}},
        {151, {"0,0,0,0,0,0,0,0,0,34,0"}},
        {171, {"0,0,0,0,0,0,0,0,0,30,0", "1,6,5,2,1,5,5,3,2,31,0", "0,0,0,0,0,0,0,0,0,32,0"}},
        {186, {"0,0,0,0,0,0,0,0,0,33,0"}},
        {201, {"0,0,0,0,0,0,0,0,0,43,0"}},
        {216, {"0,0,0,0,0,0,0,0,0,35,0"}},
        {231, {"0,0,0,0,0,0,0,0,0,36,0"}},
        {246, {"0,0,0,0,0,0,0,0,0,37,0"}},
    };
    return table;
}

GuideStep parseStep(const char* text) {
    // Starts as zeros, so a text with fewer numbers leaves the remaining fields at 0.
    int v[11] = {};
    std::sscanf(text, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                &v[6], &v[7], &v[8], &v[9], &v[10]);
    GuideStep s;
    s.handVisible = v[0] == 1;
    s.handX = v[1];
    s.handY = v[2];
    s.handState = v[3];
    s.clipVisible = v[4] == 1;
    s.clipX = v[5];
    s.clipY = v[6];
    s.clipWidth = v[7];
    s.clipHeight = v[8];
    s.tipId = v[9];
    s.tipAtBottom = v[10];
    return s;
}

// Type 0 is an empty cell, so this asks for a piece that is there and whose colour is known.
bool known(const Piece& p) {
    return p.type != kUnknownType && p.type != 0;
}

}  // namespace

std::vector<GuideStep> guideSteps(int level) {
    std::vector<GuideStep> steps;
    auto it = guideTable().find(level);
    // A level without a guide gives an empty list, so checkGuide has nothing to play and reports
    // nothing.
    if (it == guideTable().end()) return steps;
    for (const char* s : it->second) steps.push_back(parseStep(s));
    return steps;
}

std::vector<int> guidedLevels() {
    std::vector<int> levels;
    // One step with a hand is enough, and the break keeps a level from being listed twice. Level 7
    // has only a message and is left out; level 171 gets in through its second step.
    for (const auto& [level, steps] : guideTable()) {
        for (const char* s : steps) {
            if (parseStep(s).handVisible) {
                levels.push_back(level);
                break;
            }
        }
    }
    return levels;
}

// Looks for a run of three or more through (x, y), clears it, may leave a special piece there, and
// adds the run to cells. Without a run it returns false and leaves the board unchanged. It sets
// uncertain when a run stopped at a piece of unknown colour, since in the game that piece might
// have completed the line.
bool GuideSimulator::lineThrough(int x, int y, std::vector<std::pair<int, int>>& cells,
                                 bool& uncertain) {
    const Piece& c = board_.at(x, y).piece;
    if (!c.isBasic()) return false;
    auto same = [&](int i, int j) {
        if (!Board::inside(i, j) || !board_.at(i, j).exists) return false;
        const Piece& p = board_.at(i, j).piece;
        if (p.type == kUnknownType) uncertain = true;
        return p.type == c.type;
    };
    int left = x, right = x, down = y, up = y;
    while (same(left - 1, y)) --left;
    while (same(right + 1, y)) ++right;
    while (same(x, up + 1)) ++up;
    while (same(x, down - 1)) --down;
    // Both ends belong to the run: from 2 to 5 gives 5 - 2 + 1 = 4.
    int h = right - left + 1, v = up - down + 1;
    bool found = false;
    if (h >= 3) {
        for (int i = left; i <= right; ++i) cells.push_back({i, y});
        found = true;
    }
    if (v >= 3) {
        for (int j = down; j <= up; ++j) cells.push_back({x, j});
        found = true;
    }
    if (!found) return false;
    // Takes the type before the clearing below, because c refers to the very cell that is about to
    // be emptied.
    Piece made{c.type, kPowerNone, true};
    // The order of the tests decides crossings: a row of 5 with a column of 3 gives kPowerCS, a
    // row of 4 with a column of 3 gives kPowerBZ. A row of 4 alone gives kPowerS, which clears a
    // column when it fires, and a column of 4 alone gives kPowerH, which clears a row.
    if (h == 5 || v == 5)
        made.power = kPowerCS;
    else if (h >= 3 && v >= 3)
        made.power = kPowerBZ;
    else if (h == 4)
        made.power = kPowerS;
    else if (v == 4)
        made.power = kPowerH;
    if (h >= 3) {
        for (int i = left; i <= right; ++i) clearCell(i, y, 0);
    }
    if (v >= 3) {
        for (int j = down; j <= up; ++j) clearCell(x, j, 0);
    }
    // Has to follow the clearing, which would otherwise hit the new piece and fire it at once.
    if (made.power != kPowerNone && board_.at(x, y).piece.empty()) board_.at(x, y).piece = made;
    return true;
}

// Hits one cell. A piece of type 99 or above becomes unknown, a locked or covered piece loses the
// lock or cover and stays, and other pieces are removed, with specials firing through further
// calls. Cells off the board, holes and empty cells are ignored, so callers may pass ranges that
// reach over the edge.
void GuideSimulator::clearCell(int x, int y, int depth) {
    if (!Board::inside(x, y)) return;
    Cell& cell = board_.at(x, y);
    if (!cell.exists || cell.piece.empty()) return;
    Piece p = cell.piece;
    if (p.type >= 99) {
        cell.piece = {kUnknownType, 0, false};  // what a hit blocker turns into is not modelled
        return;
    }
    if (p.power == kPowerLock || p.power == kPowerCover || p.power == kPowerLockCover) {
        cell.piece.power = kPowerNone;
        return;
    }
    // Emptied before the special fires, so a chain that comes back to this cell finds nothing and
    // stops. That is why p is a copy.
    cell.piece = {};
    // Callers start at depth 0, so specials fire at depths 0 to 3; one reached at depth 4 is
    // removed without firing.
    if (depth > 3) return;
    // Fired specials: their reach is modelled, what they leave behind is not.
    if (p.power == kPowerH) {
        for (int i = 0; i < 9; ++i) clearCell(i, y, depth + 1);
    } else if (p.power == kPowerS) {
        for (int j = 0; j < 9; ++j) clearCell(x, j, depth + 1);
    } else if (p.power == kPowerBZ) {
        for (int i = x - 1; i <= x + 1; ++i)
            for (int j = y - 1; j <= y + 1; ++j) clearCell(i, j, depth + 1);
    }
}

// Settles each column segment by segment: going up from y = 0, a bottom marker and then a top
// marker enclose a segment, and pieces move only inside it. In a segment from 0 to 8 without holes
// where 2, 3 and 4 were cleared, these take the pieces of 5, 6 and 7, cell 5 takes that of 8, and
// 6 to 8 are filled with unknown pieces.
void GuideSimulator::gravity() {
    for (int x = 0; x < 9; ++x) {
        int top = -1, bottom = -1;
        for (int j = 0; j < 9; ++j) {
            int m = board_.at(x, j).marker;
            if (m == kStart || m == kPortalOut || m == kBegin) top = j;
            if (m == kEnd || m == kFruitEnd || m == kPortalIn) bottom = j;
            if (top < 0 || bottom < 0) continue;
            // Must run from the bottom up: a falling piece leaves a gap higher in the segment, and
            // the loop reaches that gap later.
            for (int i = bottom; i <= top; ++i) {
                Cell& cell = board_.at(x, i);
                if (!cell.exists || !cell.piece.empty()) continue;
                bool found = false;
                for (int k = i + 1; k <= top; ++k) {
                    Cell& above = board_.at(x, k);
                    // Holes and empty cells are passed over, so a piece can fall across a hole
                    // within its segment.
                    if (!above.exists || above.piece.empty()) continue;
                    found = true;
                    // The nearest piece above decides. If it cannot move, it holds back what lies
                    // over it and the cell stays empty. Unknown pieces are allowed explicitly, so
                    // they fall whatever canMove says.
                    if (above.piece.canMove() || above.piece.type == kUnknownType) {
                        cell.piece = above.piece;
                        above.piece = {};
                    }
                    break;
                }
                // New pieces (and pieces coming out of a portal) are of unknown colour.
                if (!found && board_.at(x, top).marker != kBegin)
                    cell.piece = {kUnknownType, 0, false};
            }
            // A column can hold several segments, so the search for markers starts afresh above
            // this one.
            top = bottom = -1;
        }
    }
}

// Clears the lines that falling pieces have made, as one wave of a cascade. Unlike lineThrough it
// leaves no special pieces behind. True tells play to run gravity and look again.
bool GuideSimulator::clearCascadeLines() {
    // Lines are collected before anything is cleared; clearing at once would take away pieces that
    // a crossing line still needs.
    std::vector<std::pair<int, int>> cells;
    for (int x = 0; x < 9; ++x) {
        for (int y = 0; y < 9; ++y) {
            const Piece& c = board_.at(x, y).piece;
            if (!c.isBasic() || !board_.at(x, y).exists) continue;
            auto same = [&](int i, int j) {
                return Board::inside(i, j) && board_.at(i, j).exists &&
                       board_.at(i, j).piece.type == c.type;
            };
            // Looking right and up is enough, because every cell gets its turn as the start: a row
            // from 2 to 5 is found from 2 and from 3.
            if (same(x + 1, y) && same(x + 2, y))
                cells.insert(cells.end(), {{x, y}, {x + 1, y}, {x + 2, y}});
            if (same(x, y + 1) && same(x, y + 2))
                cells.insert(cells.end(), {{x, y}, {x, y + 1}, {x, y + 2}});
        }
    }
    for (auto [x, y] : cells) clearCell(x, y, 0);
    return !cells.empty();
}

// A refilled piece of unknown colour completes a line with two equal neighbours one time in
// colorCount, so those neighbours, and the column above them, can no longer be counted on.
bool GuideSimulator::markAtRisk() {
    std::vector<std::pair<int, int>> risky;
    // Tries every window of three, along rows for dir 0 and up columns for dir 1. The pieces 3, 3
    // and an unknown put both 3s at risk; 3, 4 and an unknown do not, and neither does a window
    // with two unknowns.
    for (int dir = 0; dir < 2; ++dir) {
        for (int x = 0; x < 9; ++x) {
            for (int y = 0; y < 9; ++y) {
                int unknown = 0, colour = 0;
                bool same = true;
                std::vector<std::pair<int, int>> knownCells;
                for (int i = 0; i < 3; ++i) {
                    int cx = dir == 0 ? x + i : x, cy = dir == 0 ? y : y + i;
                    if (!Board::inside(cx, cy) || !board_.at(cx, cy).exists) {
                        same = false;
                        break;
                    }
                    const Piece& p = board_.at(cx, cy).piece;
                    if (p.type == kUnknownType) {
                        ++unknown;
                    } else if (p.isBasic() && (colour == 0 || colour == p.type)) {
                        colour = p.type;
                        knownCells.push_back({cx, cy});
                    } else {
                        same = false;
                    }
                }
                if (same && unknown == 1)
                    risky.insert(risky.end(), knownCells.begin(), knownCells.end());
            }
        }
    }
    for (auto [x, y] : risky) {
        // If the line did clear, the pieces above would drop, so the column is given up from y to
        // the top, except for pieces that cannot move.
        for (int j = y; j < 9; ++j) {
            Piece& p = board_.at(x, j).piece;
            if (board_.at(x, j).exists && p.canMove()) p = {kUnknownType, 0, false};
        }
    }
    return !risky.empty();
}

// Plays one swap and leaves the board as it stands after the cascades, ready for the next step. A
// swap that fails leaves the board as it was and gives the reason in why; predictable becomes
// false when an unknown colour may be to blame.
SwapOutcome GuideSimulator::play(int x, int y, int handState) {
    SwapOutcome out;
    int bx = handState == 1 ? x + 1 : x, by = handState == 2 ? y + 1 : y;
    if (handState != 1 && handState != 2) {
        out.why = "the hand's direction must be 1 (right) or 2 (up)";
        return out;
    }
    if (!Board::inside(bx, by) || !board_.at(x, y).exists || !board_.at(bx, by).exists) {
        out.why = "the swap leaves the board";
        return out;
    }
    Piece a = board_.at(x, y).piece, b = board_.at(bx, by).piece;
    // Tested before canMove, because nothing can be said about how an unknown piece behaves; the
    // result is then unpredictable rather than plainly wrong.
    if (!known(a) || !known(b)) {
        out.predictable = false;
        out.why = "the swapped pieces are of unknown colour; preset them";
        return out;
    }
    if (!a.canMove() || !b.canMove()) {
        out.why = "a swapped piece cannot move";
        return out;
    }
    std::swap(board_.at(x, y).piece, board_.at(bx, by).piece);
    // a and b were copied before the swap, so they still tell which piece came from which cell.
    bool aSpecial = a.isSpecial(), bSpecial = b.isSpecial();
    if (aSpecial && bSpecial) {
        // The combinations reach far; everything after them is unknown.
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 9; ++j)
                if (board_.at(i, j).exists && board_.at(i, j).piece.type != 0)
                    board_.at(i, j).piece = {kUnknownType, 0, false};
        out.valid = true;
        return out;
    }
    if ((a.power == kPowerCS && b.isBasic()) || (b.power == kPowerCS && a.isBasic())) {
        // The colour is that of the other piece. Both swapped cells are emptied first, so the
        // sweep meets only the rest of that colour, and clearCell handles locks, covers and
        // specials among it. lineCells stays empty on this path.
        int colour = a.power == kPowerCS ? b.type : a.type;
        board_.at(x, y).piece = {};
        board_.at(bx, by).piece = {};
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 9; ++j)
                if (board_.at(i, j).piece.type == colour) clearCell(i, j, 0);
        out.valid = true;
    } else {
        bool uncertain = false;
        // a now stands on b's cell and b on a's; the game looks at a first.
        bool lineA = lineThrough(bx, by, out.lineCells, uncertain);
        // Runs even if lineA was found, because one swap can make two lines; it sees the board
        // after the first line has been cleared.
        bool lineB = lineThrough(x, y, out.lineCells, uncertain);
        out.valid = lineA || lineB;
        if (!out.valid) {
            // Neither call changed anything when no line was found, so swapping back restores the
            // board.
            std::swap(board_.at(x, y).piece, board_.at(bx, by).piece);
            out.predictable = !uncertain;
            out.why = "the swap makes no line";
            return out;
        }
    }
    gravity();
    // Ends with the first wave that finds no line, or after 20 waves.
    for (int wave = 0; wave < 20 && clearCascadeLines(); ++wave) gravity();
    // Repeats because pieces newly marked as unknown can put further pairs at risk. A risky piece
    // that cannot move stays as it is and is found again on the next pass, so in that case the cap
    // of 20 ends the loop.
    for (int pass = 0; pass < 20 && markAtRisk(); ++pass) {
    }
    return out;
}

// Plays the guide's swaps one after another and stops at the first that fails. A swap that works
// is still an error if its line leaves the rectangle the player sees highlighted.
void checkGuide(const Board& board, int level, const std::string& file, Report& report) {
    GuideSimulator sim(board);
    bool first = true;
    int index = 0;
    for (const GuideStep& step : guideSteps(level)) {
        // Counts message steps too, so the reported number is the place in the guide table, from
        // 0: on level 3 the first swap is step 1.
        int s = index++;
        if (!step.handVisible) continue;
        const char* f = file.c_str();
        int bx = step.handState == 1 ? step.handX + 1 : step.handX;
        int by = step.handState == 2 ? step.handY + 1 : step.handY;
        // A swap outside the rectangle is reported but still played, so that the steps after it
        // can be checked as well.
        if (!step.inClip(step.handX, step.handY) || !step.inClip(bx, by)) {
            report.error(
                "%s: layer 'candy': cell (%d,%d): guide step %d: the swap (%d,%d)-(%d,%d) is not "
                "inside the "
                "highlighted rectangle",
                f, step.handX, step.handY, s, step.handX, step.handY, bx, by);
        }
        SwapOutcome out = sim.play(step.handX, step.handY, step.handState);
        if (!out.valid) {
            // The first swap starts from the map itself, so its failure is an error even when the
            // cause is a piece that was not preset. Later swaps may depend on refilled pieces of
            // unknown colour, and then only a warning is given.
            if (first || out.predictable) {
                report.error(
                    "%s: layer 'candy': cell (%d,%d): guide step %d: swapping (%d,%d) with "
                    "(%d,%d): %s",
                    f, step.handX, step.handY, s, step.handX, step.handY, bx, by, out.why.c_str());
            } else {
                report.warn(
                    "%s: layer 'candy': cell (%d,%d): guide step %d: cannot be predicted: %s", f,
                    step.handX, step.handY, s, out.why.c_str());
            }
            return;  // nothing after a failed step can be predicted
        }
        // lineCells holds the lines of the swap itself, not those of cascades, and is empty when
        // specials were combined, so such swaps pass this test.
        for (auto [x, y] : out.lineCells) {
            if (!step.inClip(x, y)) {
                report.error(
                    "%s: layer 'candy': cell (%d,%d): guide step %d: the match reaches this cell, "
                    "outside the "
                    "rectangle %d,%d %dx%d",
                    f, x, y, s, step.clipX, step.clipY, step.clipWidth, step.clipHeight);
                break;
            }
        }
        first = false;
    }
}

}  // namespace levels

namespace levels {

// Draws the board with y = 8 on top, so that up in the text is up for the hand as well. Each cell
// takes two characters, and the row's y follows at the end.
std::string boardText(const Board& board) {
    std::string out;
    for (int y = 8; y >= 0; --y) {
        out += "  ";
        for (int x = 0; x < 9; ++x) {
            const Cell& c = board.at(x, y);
            char ch = ' ';
            // A hole stays blank, while an empty cell shows a dot. A basic piece whose power has
            // no letter here falls through to the digit of its colour.
            if (c.exists) {
                const Piece& p = c.piece;
                if (p.type == kUnknownType)
                    ch = '?';
                else if (p.type == 0)
                    ch = '.';
                else if (!p.isBasic())
                    ch = '#';
                else if (p.power == kPowerH)
                    ch = 'h';
                else if (p.power == kPowerS)
                    ch = 's';
                else if (p.power == kPowerBZ)
                    ch = 'b';
                else if (p.power == kPowerCS)
                    ch = 'c';
                else if (p.power == kPowerDL)
                    ch = 'd';
                else
                    ch = char('0' + p.type);
            }
            out += ch;
            out += ' ';
        }
        out += " y=" + std::to_string(y) + "\n";
    }
    return out;
}

// Plays the swaps as checkGuide does but without the rectangle tests, and adds the board after
// each one. The first swap that fails is still printed, with its reason, and ends the text.
std::string guidePlayback(const Board& board, int level) {
    GuideSimulator sim(board);
    std::string out = "start:\n" + boardText(board);
    int index = 0;
    for (const GuideStep& step : guideSteps(level)) {
        int s = index++;
        if (!step.handVisible) continue;
        SwapOutcome r = sim.play(step.handX, step.handY, step.handState);
        // If the first step of level 1 works, this holds "step 0: (6,6) right -> stands". Longer
        // text is cut at 159 characters.
        char line[160];
        std::snprintf(line, sizeof line, "step %d: (%d,%d) %s -> %s%s\n", s, step.handX, step.handY,
                      step.handState == 1 ? "right" : "up",
                      r.valid ? "stands" : "fails: ", r.valid ? "" : r.why.c_str());
        out += line + boardText(sim.board());
        if (!r.valid) break;
    }
    return out;
}

}  // namespace levels
