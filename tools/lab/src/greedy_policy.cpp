/*
 * Chooses a swap on the 9 x 9 board by looking one move ahead: it rates what a swap clears at
 * once, without simulating falls, refills or chains. readBoard copies the live scene into a plain
 * view, and the later steps work on that snapshot alone. legalSwaps lists the swaps that do
 * something, and evaluate rates one of them on a swapped copy by goal, special and score.
 * chooseSwap then returns one of the best, while rankedSwaps returns the whole list in order.
 * Chance enters only through the caller's generator, so the same view and generator state repeat
 * the same choice.
 */
#include "greedy_policy.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "play/candy.h"
#include "play/game_scene.h"

namespace lab {
namespace {

using play::GameScene;
using Cells = std::set<std::pair<int, int>>;

// Types 1 to 6 are the ones that form lines. Blockers, fruits and other types fall outside, and so
// do the target codes 7 to 9 used in goalValue.
bool isBasic(int type) {
    return type >= 1 && type <= 6;
}
bool isSpecial(int power) {
    return board::isSpecialPower(power);
}

// The board with the two pieces of a swap exchanged.
struct Swapped {
    CellView cells[9][9];
    // Copies the whole board, so the caller's view is untouched. Both cells of the swap must lie
    // on the board; nothing is checked here, and legalSwaps makes sure of it before building one.
    explicit Swapped(const BoardView& b, const Swap& s) {
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) cells[x][y] = b.cells[x][y];
        std::swap(cells[s.x][s.y], cells[s.x + s.dx][s.y + s.dy]);
    }
    // The bounds test comes first, which lets linesThrough step past an edge and simply stop
    // there.
    bool joins(int x, int y, int type) const {
        return x >= 0 && x < 9 && y >= 0 && y < 9 && cells[x][y].piece && cells[x][y].type == type;
    }
};

// The cells of the lines through (x, y) on the swapped board, and the special the line makes.
struct Lines {
    Cells cells;
    double made = 0;  // special made: 1.5 striped, 2 area bomb, 3 colour bomb
    int madePower = 0;
};

// Walks outwards from the cell in four directions while the type stays the same, then measures
// both runs with the cell itself included. From left 2 to right 5, h is 4: four cells are added,
// made is 1.5 and madePower is POWER_S. A run shorter than three adds nothing, and the cell where
// two runs cross is stored once, as the result is a set.
Lines linesThrough(const Swapped& b, int x, int y) {
    Lines out;
    const CellView& c = b.cells[x][y];
    if (!c.piece || !isBasic(c.type)) return out;
    int k = c.type, left = x, right = x, bottom = y, top = y;
    while (b.joins(left - 1, y, k)) --left;
    while (b.joins(right + 1, y, k)) ++right;
    while (b.joins(x, bottom - 1, k)) --bottom;
    while (b.joins(x, top + 1, k)) ++top;
    int h = right - left + 1, v = top - bottom + 1;
    if (h >= 3)
        for (int i = left; i <= right; ++i) out.cells.insert({i, y});
    if (v >= 3)
        for (int j = bottom; j <= top; ++j) out.cells.insert({x, j});
    // The order of the cases matters: five in a row wins over a crossing, and a crossing over a
    // plain four. With h 4 and v 3 the result is therefore the area bomb at 2, not the striped
    // piece at 1.5.
    if (h >= 5 || v >= 5) {
        out.made = 3;
        out.madePower = play::POWER_CS;
    } else if (h >= 3 && v >= 3) {
        out.made = 2;
        out.madePower = play::POWER_BZ;
    } else if (h == 4 || v == 4) {
        out.made = 1.5;
        // A horizontal four makes the piece that addFired fires as a column, and a vertical four
        // the one fired as a row.
        out.madePower = h == 4 ? play::POWER_S : play::POWER_H;
    }
    return out;
}

// Adds the full width, including places where the board has no cell; evaluate removes those at the
// end.
void addRow(Cells& a, int y) {
    for (int x = 0; x < 9; ++x) a.insert({x, y});
}
void addColumn(Cells& a, int x) {
    for (int y = 0; y < 9; ++y) a.insert({x, y});
}
// Clipped at the edges. A radius of 1 covers 3 x 3 cells, and a radius of 8 around (4, 4) covers
// the board.
void addSquare(Cells& a, int x, int y, int r) {
    for (int i = x - r; i <= x + r; ++i)
        for (int j = y - r; j <= y + r; ++j)
            if (i >= 0 && i < 9 && j >= 0 && j < 9) a.insert({i, j});
}
void addColour(Cells& a, const Swapped& b, int type) {
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y)
            if (b.cells[x][y].piece && b.cells[x][y].type == type) a.insert({x, y});
}

// The cells a special standing at (x, y) clears when it fires.
void addFired(Cells& a, const Swapped& b, int x, int y) {
    // Adds just this piece's own effect; specials caught in its blast are not fired in turn.
    // Powers without a case add nothing.
    const CellView& c = b.cells[x][y];
    switch (c.power) {
        case play::POWER_H:
            addRow(a, y);
            break;
        case play::POWER_S:
            addColumn(a, x);
            break;
        case play::POWER_BZ:
            addSquare(a, x, y, 1);
            break;
        case play::POWER_CS:
            addColour(a, b, c.type);
            break;
        default:
            break;
    }
}

// The middle test takes in the types numbered from TYPE_BLOCKER to TYPE_CHOCOLATE, so a new type
// numbered between them becomes an obstacle too.
bool isObstacle(const CellView& c) {
    return c.piece && (c.type == play::TYPE_MOVABLE_BLOCKER ||
                       (c.type >= play::TYPE_BLOCKER && c.type <= play::TYPE_CHOCOLATE) ||
                       c.type == play::TYPE_BEAR);
}

// Goal progress of clearing `area` (the line cells are `lines`), on the swapped board.
double goalValue(const BoardView& board, const Swapped& b, const Cells& area, const Cells& lines,
                 int madePower) {
    // The level kind decides what counts as progress: ice for 2, collected targets for 5, fruits
    // for 3. Other kinds get only the part for obstacles, locks and bombs further down, which is
    // added in each case.
    double goal = 0;
    if (board.kind == 2) {
        for (auto [x, y] : area) goal += b.cells[x][y].ice;
    } else if (board.kind == 5) {
        for (int t = 0; t < 3; ++t) {
            if (board.leftTarget[t] <= 0) continue;
            int code = board.targetCode[t];
            double got = 0;
            if (isBasic(code)) {
                for (auto [x, y] : area) got += b.cells[x][y].piece && b.cells[x][y].type == code;
            } else if ((code == 7 && (madePower == play::POWER_S || madePower == play::POWER_H)) ||
                       (code == 8 && madePower == play::POWER_CS) ||
                       (code == 9 && madePower == play::POWER_BZ)) {
                // Making a wanted special weighs as much as clearing three wanted pieces.
                got = 3;
            }
            // Capped at what is still needed: five matching pieces with two left to collect count
            // as 2.
            goal += std::min(got, double(board.leftTarget[t]));
        }
    } else if (board.kind == 3) {
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) {
                // Row 0 is the bottom. For a fruit in row 5 with the cells in rows 3 and 4 below
                // it cleared, the loop adds 1.6 + 1.8 = 3.4.
                const CellView& c = b.cells[x][y];
                if (!c.piece || (c.type != play::TYPE_FRUIT_XR && c.type != play::TYPE_FRUIT_CM))
                    continue;
                // Every cleared cell under a fruit lets it drop one row; nearer ones count more.
                for (int j = 0; j < y; ++j)
                    if (area.count({x, j})) goal += 1.0 + 0.2 * j;
                if (board.cells[x][y].type != c.type)
                    goal += 1.0;  // the swap itself moved a fruit here
            }
    }
    // Everything in the way: blockers next to the lines, locks in them, bombs about to go off.
    Cells hit;
    for (auto [x, y] : lines)
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            // A neighbour off the board becomes null and is skipped. The set keeps an obstacle
            // that touches several line cells from counting more than once.
            const CellView* n = x + dx >= 0 && x + dx < 9 && y + dy >= 0 && y + dy < 9
                                    ? &b.cells[x + dx][y + dy]
                                    : nullptr;
            if (n && isObstacle(*n)) hit.insert({x + dx, y + dy});
        }
    goal += 0.4 * double(hit.size());
    for (auto [x, y] : area) {
        const CellView& c = b.cells[x][y];
        if (c.power == play::POWER_LOCK || c.power == play::POWER_COVER ||
            c.power == play::POWER_LOCK_COVER)
            goal += 0.5;
        // A bomb with four moves or fewer left gets 20, enough to outweigh the usual gains from
        // the other terms.
        if (c.power == play::POWER_DL) goal += c.countdown <= 4 ? 20.0 : 2.0;
    }
    return goal;
}

// Counts the cleared cells and adds a little for lines low on the board. Three cells in row 0 give
// 3 + 0.45, and three in row 8 give 3 + 0.05. The bonus stays under 1, so it settles ties but
// can't outweigh an extra cell. With no lines it is zero.
double scoreValue(const Cells& area, const Cells& lines) {
    int lowest = 9;
    for (auto [x, y] : lines) lowest = std::min(lowest, y);
    return double(area.size()) + 0.05 * double(9 - lowest);
}

// Compares goal first, then special, then score; a later value matters only when the earlier ones
// are equal. The tolerance absorbs rounding in sums of steps like 0.2 and 0.05, and is far smaller
// than a real difference between two ratings.
bool better(const SwapValue& a, const SwapValue& b) {
    constexpr double eps = 1e-9;
    if (std::fabs(a.goal - b.goal) > eps) return a.goal > b.goal;
    if (std::fabs(a.special - b.special) > eps) return a.special > b.special;
    return a.score > b.score + eps;
}

bool same(const SwapValue& a, const SwapValue& b) {
    return !better(a, b) && !better(b, a);
}

}  // namespace

// Copies what the policy needs and keeps no pointer to the scene, so the view doesn't follow later
// moves and must be read again after each one.
BoardView readBoard(const GameScene& scene) {
    BoardView v;
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            CellView& c = v.cells[x][y];
            c.exists = scene.isValidCandyXY(x, y);
            // Stored as the scene's value less one, with zero as the floor: 3 becomes 2, while 1
            // and 0 both become 0. It is read before the check for a piece, so an empty cell keeps
            // its ice.
            c.ice = std::max(0, scene.cells().ice[x][y] - 1);
            play::Candy* p = scene.candyAt(x, y);
            if (!c.exists || !p || !scene.isObjectValid(p)) continue;
            c.piece = true;
            c.type = p->piece().type;
            c.power = p->piece().power;
            c.countdown = p->piece().countdown;
            c.movable = p->piece().canMove();
        }
    v.kind = scene.levelKind();
    v.leftJelly = scene.goals().iceLeft;
    v.colours = scene.colorCount;
    for (int i = 0; i < 2; ++i) v.leftFruit[i] = scene.goals().fruitLeft[i];
    for (int i = 0; i < 4; ++i) {
        v.leftTarget[i] = scene.goals().targetLeft[i];
        v.targetCode[i] = scene.levelItem ? scene.levelItem->targetCode[i] : 0;
    }
    return v;
}

// Looks only to the right and upwards, so each pair of neighbours comes up once: (3, 4) with (4,
// 4) is found from x 3, not again from x 4.
std::vector<Swap> legalSwaps(const BoardView& board) {
    std::vector<Swap> out;
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y)
            for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                const CellView* a = board.at(x, y);
                const CellView* b = board.at(x + dx, y + dy);
                if (!a || !b || !a->piece || !b->piece || !a->movable || !b->movable) continue;
                Swap s{x, y, dx, dy};
                // These pairs act without forming a line: two specials, or a colour bomb with a
                // basic piece. Other swaps must make a line.
                bool fires = (isSpecial(a->power) && isSpecial(b->power)) ||
                             (a->power == play::POWER_CS && isBasic(b->type)) ||
                             (b->power == play::POWER_CS && isBasic(a->type));
                if (!fires) {
                    // Both ends are tested, since either of the moved pieces may complete a line
                    // in its new place.
                    Swapped t(board, s);
                    fires = !linesThrough(t, x, y).cells.empty() ||
                            !linesThrough(t, x + dx, y + dy).cells.empty();
                }
                if (fires) out.push_back(s);
            }
    return out;
}

// Expects a swap from legalSwaps. Two specials, a colour bomb with a plain piece, and ordinary
// lines are handled separately; each fills area with what is cleared and lines with the cells
// whose neighbours feel it.
SwapValue evaluate(const BoardView& board, const Swap& s) {
    Swapped t(board, s);
    const int bx = s.x + s.dx, by = s.y + s.dy;
    const CellView& a = t.cells[bx][by];  // the dragged piece, now at the neighbour's cell
    const CellView& b = t.cells[s.x][s.y];
    SwapValue v;
    Cells area, lines;
    int madePower = 0;
    if (isSpecial(a.power) && isSpecial(b.power)) {
        // Two specials combine: the bigger the pair, the wider the blast.
        bool cs = a.power == play::POWER_CS || b.power == play::POWER_CS;
        bool bz = a.power == play::POWER_BZ || b.power == play::POWER_BZ;
        if (a.power == play::POWER_CS && b.power == play::POWER_CS) {
            addSquare(area, 4, 4, 8);
            v.special = 12;
        } else if (cs) {
            const CellView& other = a.power == play::POWER_CS ? b : a;
            addColour(area, t, other.type);
            // Loops over a copy, because addRow and addColumn insert into area. Walking the live
            // set would also visit the new cells and spread the blast further.
            for (auto [x, y] : Cells(area)) {
                addRow(area, y);
                if (other.power != play::POWER_BZ) addColumn(area, x);
            }
            v.special = 9;
        } else if (bz && (a.power != play::POWER_BZ || b.power != play::POWER_BZ)) {
            // An area bomb with a striped piece clears three rows and three columns, 27 + 27 - 9 =
            // 45 cells away from the edges. addRow and addColumn don't check their index, so it is
            // checked here.
            for (int d = -1; d <= 1; ++d) {
                if (by + d >= 0 && by + d < 9) addRow(area, by + d);
                if (bx + d >= 0 && bx + d < 9) addColumn(area, bx + d);
            }
            v.special = 7;
        } else if (bz) {
            addSquare(area, bx, by, 2);
            v.special = 6;
        } else {
            addRow(area, by);
            addColumn(area, bx);
            v.special = 5;
        }
        lines = {{s.x, s.y}, {bx, by}};
    } else if (a.power == play::POWER_CS || b.power == play::POWER_CS) {
        const CellView& other = a.power == play::POWER_CS ? b : a;
        addColour(area, t, other.type);
        lines = area;
        v.special = 4;
    } else {
        for (auto [x, y] : {std::pair{s.x, s.y}, std::pair{bx, by}}) {
            Lines l = linesThrough(t, x, y);
            lines.insert(l.cells.begin(), l.cells.end());
            // The better of the two lines' specials is kept, not their sum, and madePower follows
            // it.
            if (l.made > v.special) {
                v.special = l.made;
                madePower = l.madePower;
            }
        }
        area = lines;
        for (auto [x, y] : lines) {
            // Specials already standing in the lines go off too. The loop runs over lines while
            // area grows, so pieces reached by these blasts are not fired themselves.
            if (!isSpecial(t.cells[x][y].power)) continue;
            v.special += t.cells[x][y].power == play::POWER_CS ? 2 : 1;
            addFired(area, t, x, y);
        }
    }
    // Holes and empty cells clear nothing.
    for (auto it = area.begin(); it != area.end();)
        it = t.cells[it->first][it->second].exists ? std::next(it) : area.erase(it);
    // Both values count cells of area, so they must come after the loop that removes places
    // without a cell.
    v.goal = goalValue(board, t, area, lines, madePower);
    v.score = scoreValue(area, lines);
    return v;
}

// Returns nothing when no swap is legal, and draws no random number then. Otherwise it keeps the
// swaps tied for the best rating.
std::optional<Swap> chooseSwap(const BoardView& board, std::mt19937& rng) {
    std::vector<Swap> swaps = legalSwaps(board);
    if (swaps.empty()) return std::nullopt;
    std::vector<Swap> best;
    SwapValue top;
    for (const Swap& s : swaps) {
        SwapValue v = evaluate(board, s);
        // The first swap is taken whatever its rating, so the initial value of top doesn't matter.
        if (best.empty() || better(v, top)) {
            best = {s};
            top = v;
        } else if (same(v, top)) {
            best.push_back(s);
        }
    }
    // The distribution includes both of its bounds, hence size() - 1; best holds at least one swap
    // here.
    return best[std::uniform_int_distribution<size_t>(0, best.size() - 1)(rng)];
}

// Shuffling first and then sorting stably leaves equally rated swaps in random order. Without the
// shuffle, ties would follow the board scan, and an unstable sort wouldn't promise to keep the
// shuffled order.
std::vector<Swap> rankedSwaps(const BoardView& board, std::mt19937& rng) {
    std::vector<Swap> swaps = legalSwaps(board);
    std::shuffle(swaps.begin(), swaps.end(), rng);
    std::vector<std::pair<SwapValue, Swap>> valued;
    valued.reserve(swaps.size());
    for (const Swap& s : swaps) valued.push_back({evaluate(board, s), s});
    std::stable_sort(valued.begin(), valued.end(),
                     [](const auto& a, const auto& b) { return better(a.first, b.first); });
    std::vector<Swap> out;
    out.reserve(valued.size());
    for (const auto& v : valued) out.push_back(v.second);
    return out;
}

}  // namespace lab
