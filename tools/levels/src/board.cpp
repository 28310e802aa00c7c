/*
 * Turns the tile layers of a level map into a 9x9 Board and looks for level design mistakes in it.
 * buildBoard() comes first: it merges the layers cell by cell into markers, ice, pieces and portal
 * pairs. The two checks then read that Board: checkColumnSegments() follows markers and portals to
 * see whether new pieces can reach each portal exit's segment, and checkStartingLines() looks for
 * threes that exist, or may arise, when the board is first filled. Findings go to the shared
 * Report, so a returned Board does not mean that the level is free of errors. Map rows count from
 * the top, board rows from the bottom, hence the 8 - row conversions.
 */
#include "board.h"

#include <set>

#include "board/map_check.h"
#include "level_tiles.h"

namespace levels {
namespace {

// Accepts null, so a tile without properties fails every test in the chains below and ends in
// their error branch.
bool has(const TileProps* p, const char* name) {
    return p && p->count(name) > 0;
}

// A missing property and text that is not a number both give 0, which the callers' range checks
// (colour from 1, time above 0) then reject.
int intProp(const TileProps& p, const char* name) {
    auto it = p.find(name);
    return it == p.end() ? 0 : std::atoi(it->second.c_str());
}

// Returns the piece a block-layer GID places, or a piece of type 0 for none.
Piece blockPiece(uint32_t gid) {
    switch (gid) {
        case 2:
            return {100, kPowerBlock, false};
        case 5:
            return {106, kPowerBlock, false};
        case 6:
            return {99, kPowerNone, false};
        case 9:
            return {105, kPowerBlock, false};
        case 10:
            return {107, kPowerBlock, false};
        case 11:
        case 12:
        case 13:
        case 14:
            // Four GIDs in a row map to four types in a row: GID 11 gives 101, GID 13 gives 103,
            // GID 14 gives 104.
            return {int(101 + gid - 11), kPowerBlock, false};
        case 15:
            return {109, kPowerBlock, false};
        case 16:
            return {110, kPowerBlock, false};
        default:
            return {};
    }
}

// Wider than blockPiece(): GIDs 7 and 8 are accepted here although blockPiece() returns an empty
// piece for them. A new block GID has to be added in both places, or the map is reported as wrong.
bool knownBlockGid(uint32_t gid) {
    return gid == 0 || gid == 2 || (gid >= 5 && gid <= 16);
}

}  // namespace

// Returns no board only when the basic map check or the tile set check fails. Errors in single
// cells are reported and the loop goes on, so one run lists them all; the caller has to look at
// the report as well as at the result.
std::optional<Board> buildBoard(const TmxMap& map, const LevelInfo& level, Report& report) {
    const char* file = map.file.c_str();
    static const std::set<std::string> kKnown = {"title", "start", "candy",
                                                 "ice",   "block", "trans"};
    for (const auto& l : map.layers) {
        if (!kKnown.count(l.name))
            report.warn("%s: line %d: layer '%s' is not read by the game", file, l.line,
                        l.name.c_str());
    }
    // The game's own check first: the grid, holes, column segments and portal pairs.
    if (!::board::checkLevelMap(map, report)) return std::nullopt;
    // title and start are used below without a null check, which relies on the map check above
    // having refused a map that lacks them. The other layers are optional, and each use of them is
    // guarded.
    const Layer* title = map.layer("title");
    const Layer* start = map.layer("start");
    // The GID constants and the switch in blockPiece() are absolute numbers, so they only hold
    // while the board set starts at 1 and has all its tiles.
    if (map.tilesets.empty() || map.tilesets.front().firstGid != 1 ||
        map.tilesets.front().tileCount < kBoardTileCount) {
        report.error("%s: the first tile set must be the board set at firstgid 1 with %d tiles",
                     file, kBoardTileCount);
        return std::nullopt;
    }
    const Tileset& boardSet = map.tilesets.front();
    const Layer* ice = map.layer("ice");
    const Layer* block = map.layer("block");
    const Layer* candy = map.layer("candy");
    const Layer* trans = map.layer("trans");

    // Tiles of these layers are compared as absolute GIDs, so they must come from the board set.
    for (const Layer* l : {title, start, ice, block, candy}) {
        if (!l) continue;
        for (size_t i = 0; i < l->gids.size(); ++i) {
            // The index runs along the rows from the top left. Cell 75 is column 75 % 9 = 3 in map
            // row 8, so it is reported as (3,0).
            uint32_t g = l->gids[i];
            if (g != 0 && !boardSet.contains(g)) {
                report.error(
                    "%s: layer '%s': cell (%zu,%zu): GID %u is not a tile of the board set", file,
                    l->name.c_str(), i % 9, 8 - i / 9, g);
            }
        }
    }

    for (size_t i = 0; i < title->gids.size(); ++i) {
        uint32_t g = title->gids[i];
        if (g != 0 && g != kGidCell && g != kGidCellDark) {
            report.error(
                "%s: layer 'title': cell (%zu,%zu): GID %u is not a board cell tile (GID 1 or 50)",
                file, i % 9, 8 - i / 9, g);
        }
    }

    Board board;
    // (-1,-1) marks a portal end that has not been placed; segmentFed() skips pairs whose entrance
    // still has it.
    for (auto& pair : board.portals) pair = {std::make_pair(-1, -1), std::make_pair(-1, -1)};
    // The first portal tile found decides which tile set the whole layer must use. Local ids are
    // counted from that set's first GID.
    const Tileset* transSet = nullptr;
    if (trans) {
        for (uint32_t g : trans->gids) {
            if (g != 0) {
                transSet = map.tilesetFor(g);
                break;
            }
        }
    }

    for (int x = 0; x < 9; ++x) {
        for (int ty = 0; ty < 9; ++ty) {
            int y = 8 - ty;
            // The order of the steps for a cell matters. The portal step comes after the start
            // layer, so a portal end replaces a column marker on the same cell, and the block
            // layer is read before the candy layer, which must know whether the cell is already
            // taken.
            Cell& cell = board.at(x, y);
            cell.exists = title->at(x, ty) != 0;
            if (uint32_t g = start->at(x, ty)) {
                const TileProps* p = map.propertiesOf(g);
                // The first property that matches wins, so a tile with both "start" and "end"
                // counts as a start.
                if (has(p, "start")) {
                    cell.marker = kStart;
                } else if (has(p, "end")) {
                    cell.marker = kEnd;
                } else if (has(p, "fruitEnd")) {
                    cell.marker = kFruitEnd;
                    if (level.passtype != 3)
                        report.warn(
                            "%s: layer 'start': cell (%d,%d): fruit exit on a level without fruit",
                            file, x, y);
                } else if (has(p, "begin")) {
                    cell.marker = kBegin;
                } else {
                    report.error("%s: layer 'start': cell (%d,%d): GID %u is no column marker",
                                 file, x, y, g);
                }
            }
            if (ice) {
                uint32_t g = ice->at(x, ty);
                if (g == kGidIce2 || g == kGidIce1) {
                    cell.ice = g == kGidIce2 ? 2 : 1;
                    // Counts layers, not cells: two cells with GID 3 and one with GID 4 add up to
                    // 5. The total is used at the end to find an ice level without ice.
                    board.iceLayers += cell.ice;
                } else if (g != 0) {
                    report.error(
                        "%s: layer 'ice': cell (%d,%d): GID %u; ice is GID 3 (two layers) or 4 "
                        "(one)",
                        file, x, y, g);
                }
            }
            // Kept for the candy step below, where they become the power of a randomly filled
            // piece or make a preset piece an error.
            bool lock = false, cover = false;
            if (block) {
                uint32_t g = block->at(x, ty);
                if (!knownBlockGid(g)) {
                    report.error("%s: layer 'block': cell (%d,%d): GID %u places nothing", file, x,
                                 y, g);
                } else if (g != 0) {
                    lock = g == kGidLock;
                    cover = g == kGidCover;
                    cell.piece = blockPiece(g);
                }
            }
            if (trans) {
                uint32_t g = trans->at(x, ty);
                if (g != 0) {
                    const Tileset* set = map.tilesetFor(g);
                    if (set != transSet) {
                        report.error(
                            "%s: layer 'trans': cell (%d,%d): the tile is from another tile set "
                            "than the layer's",
                            file, x, y);
                    }
                    int t = int(g) - int(transSet ? transSet->firstGid : 1);
                    if (transSet == &boardSet) {
                        report.error(
                            "%s: layer 'trans' uses the board set; portals need their own tile set",
                            file);
                    }
                    if (t < 2 || t > 19) {
                        report.error(
                            "%s: layer 'trans': cell (%d,%d): local id %d; portal ends are 2..19",
                            file, x, y, t);
                    } else {
                        // Ids come in pairs, the even one the entrance and the odd one the exit.
                        // Id 2 gives pair 0, entrance; id 7 gives (7 - 2) / 2 = 2 and 7 % 2 = 1,
                        // the exit of pair 2; id 19 is the exit of pair 8, the last.
                        int k = (t - 2) / 2, e = t % 2;
                        board.portals[size_t(k)][size_t(e)] = {x, y};
                        cell.marker = e == 0 ? kPortalIn : kPortalOut;
                    }
                }
            }
            // A hole gets neither a preset nor a random piece. Its marker, ice, block and portal
            // tiles have been read by now all the same.
            if (!cell.exists) continue;
            uint32_t g = candy ? candy->at(x, ty) : 0;
            // The lock-and-cover tile lies in the candy layer but places no piece of its own; the
            // branches further down turn it into a power.
            if (g != 0 && g != kGidLockCover) {
                const TileProps* p = map.propertiesOf(g);
                Piece placed;
                if (has(p, "color")) {
                    placed = {intProp(*p, "color"), kPowerNone, true};
                    if (placed.type < 1 || placed.type > level.candynum) {
                        report.error(
                            "%s: layer 'candy': cell (%d,%d): colour %d is not among the level's "
                            "1..%d",
                            file, x, y, placed.type, level.candynum);
                    }
                } else if (has(p, "t")) {
                    // These tiles carry no colour, so the special pieces are entered with type 1.
                    placed = {1, kPowerH, true};
                } else if (has(p, "b")) {
                    placed = {1, kPowerBZ, true};
                } else if (has(p, "cs")) {
                    placed = {1, kPowerCS, true};
                } else if (has(p, "xr") || has(p, "cm")) {
                    placed = {has(p, "xr") ? 11 : 12, kPowerNone, true};
                    // Fruit only leaves the board at the exits of a fruit level; elsewhere it stays
                    // for good.
                    if (level.passtype != 3) {
                        report.error(
                            "%s: layer 'candy': cell (%d,%d): fruit on a level without a fruit "
                            "goal",
                            file, x, y);
                    }
                } else if (has(p, "dlcolor") && has(p, "time")) {
                    // Both properties are needed; a tile with only one of them falls through to
                    // the "places no piece" error. The time is checked here but not stored in the
                    // piece.
                    placed = {intProp(*p, "dlcolor"), kPowerDL, true};
                    if (placed.type < 1 || placed.type > level.candynum ||
                        intProp(*p, "time") <= 0) {
                        report.error(
                            "%s: layer 'candy': cell (%d,%d): countdown bomb needs a level colour "
                            "and a "
                            "positive time",
                            file, x, y);
                    }
                } else {
                    report.error("%s: layer 'candy': cell (%d,%d): GID %u places no piece", file, x,
                                 y, g);
                }
                // A preset with a colour out of range still goes onto the board after its error,
                // so later checks must cope with such types.
                if (!placed.empty()) {
                    if (!cell.piece.empty() || lock || cover) {
                        report.error(
                            "%s: layer 'candy': cell (%d,%d): preset piece on a cell the block "
                            "layer already uses",
                            file, x, y);
                    } else {
                        cell.piece = placed;
                    }
                }
            } else if (cell.piece.empty()) {
                // With no preset and no block element, the game fills the cell at random, so the
                // type stays unknown. Lock goes before cover if both are set, and the combined
                // tile of the candy layer overrides either.
                int power = lock ? kPowerLock : cover ? kPowerCover : kPowerNone;
                if (g == kGidLockCover) power = kPowerLockCover;
                cell.piece = {kUnknownType, power, false};
            } else if (g == kGidLockCover) {
                report.error(
                    "%s: layer 'candy': cell (%d,%d): lock and cover on a cell that holds a fixed "
                    "element",
                    file, x, y);
            }
        }
    }
    if (level.passtype == 2 && board.iceLayers == 0)
        report.error("%s: layer 'ice': an ice level without ice", file);
    if (level.passtype == 3) {
        bool exit = false;
        // This reads the finished markers, so a fruit exit that a portal end has replaced does not
        // count.
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) exit |= board.at(x, y).marker == kFruitEnd;
        if (!exit)
            report.error("%s: layer 'start': a fruit level without a fruit exit ('fruitEnd')",
                         file);
    }
    return board;
}

namespace {

// The segment of column x holding row y: its top row, or -1 when the cell lies in none.
int segmentTop(const Board& board, int x, int y) {
    // Walks up the column from row y. An end marker on the cell itself does not stop the walk,
    // because that cell is the last of its own segment. With a start at row 8 and an end at row 5,
    // row 5 gives 8, while row 4 meets the end above it and gives -1.
    for (int top = y; top < 9; ++top) {
        int m = board.at(x, top).marker;
        if (m == kStart || m == kPortalOut || m == kBegin) return top;
        if (top > y && (m == kEnd || m == kFruitEnd || m == kPortalIn)) return -1;
    }
    return -1;
}

// New pieces reach the segment topped at (x, top): a start is fed, a 'begin' never, a portal
// exit when its entrance lies in a fed segment.
bool segmentFed(const Board& board, int x, int top, int depth) {
    int m = board.at(x, top).marker;
    if (m == kStart) return true;
    // Portals can feed each other in a circle, for instance when an entrance lies below its own
    // exit. With nine pairs, a chain without repeats visits at most nine exits (depths 0 to 8) and
    // ends at a start by depth 9, so anything deeper is a circle and counts as not fed.
    if (m != kPortalOut || depth > 9) return false;
    for (const auto& pair : board.portals) {
        if (pair[1] != std::make_pair(x, top) || pair[0].first < 0) continue;
        // The exit is fed through its entrance, so the question moves to the segment holding the
        // entrance. An entrance outside any segment feeds nothing.
        int up = segmentTop(board, pair[0].first, pair[0].second);
        return up >= 0 && segmentFed(board, pair[0].first, up, depth + 1);
    }
    return false;
}

}  // namespace

// Needs a Board with its markers and portal pairs filled in by buildBoard(). Makes three separate
// passes over the cells, so one segment can be reported for more than one reason.
void checkColumnSegments(const Board& board, const std::string& file, Report& report) {
    const char* f = file.c_str();
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            if (board.at(x, y).marker != kPortalOut || segmentFed(board, x, y, 0)) continue;
            report.error(
                "%s: layer 'trans': cell (%d,%d): this portal exit's segment is never fed (its "
                "entrance lies in "
                "a segment no start refills)",
                f, x, y);
        }
    // 'begin' is a designer's choice, but a segment that empties for good is worth a second look.
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y)
            if (board.at(x, y).marker == kBegin)
                report.warn(
                    "%s: layer 'start': cell (%d,%d): this segment starts with 'begin' and is "
                    "never refilled",
                    f, x, y);
    // A fixed element on the top cell of a segment cuts the column below it from its refill.
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            const Cell& c = board.at(x, y);
            // Only tops that pass on new pieces matter here. A segment that starts with 'begin'
            // has no refill to cut off and got its warning above.
            if (c.marker != kStart && c.marker != kPortalOut) continue;
            // Type 106 counts as fixed by its number, types 99 and 109 do not. A lock or cover
            // makes a piece of whatever type fixed.
            bool fixed = (c.piece.type >= 100 && c.piece.type != 109) ||
                         c.piece.power == kPowerLock || c.piece.power == kPowerCover ||
                         c.piece.power == kPowerLockCover;
            if (fixed) {
                report.error(
                    "%s: layer 'block': cell (%d,%d): a fixed element on the top of a column "
                    "segment cuts the "
                    "cells below it from their refill",
                    f, x, y);
            }
        }
}

// Slides a window of three cells over the board, first along rows, then up columns, and judges
// each window by how many presets it holds and which cell the game fills last. The cells must be
// as buildBoard() leaves them, with randomly filled cells marked by kUnknownType.
void checkStartingLines(const Board& board, const LevelInfo& level, const std::string& file,
                        Report& report) {
    // Returns the piece if it can be part of a colour line: a random one, locked or covered
    // included, or a basic preset. Null covers positions off the board, so a row window starting
    // at x = 7 drops out because x = 9 is outside.
    auto colourPiece = [&](int x, int y) -> const Piece* {
        if (!Board::inside(x, y)) return nullptr;
        const Cell& c = board.at(x, y);
        if (!c.exists) return nullptr;
        if (c.piece.type == kUnknownType || (c.piece.preset && c.piece.isBasic())) return &c.piece;
        return nullptr;
    };
    for (int dir = 0; dir < 2; ++dir) {
        for (int x = 0; x < 9; ++x) {
            for (int y = 0; y < 9; ++y) {
                int xs[3], ys[3];
                const Piece* p[3];
                bool all = true;
                for (int i = 0; i < 3; ++i) {
                    xs[i] = dir == 0 ? x + i : x;
                    // Columns run upwards, so p[0] is the lowest cell and p[2] the highest.
                    ys[i] = dir == 0 ? y : y + i;
                    p[i] = colourPiece(xs[i], ys[i]);
                    all &= p[i] != nullptr;
                }
                if (!all) continue;
                int presetType = 0, presets = 0;
                bool sameColour = true;
                for (auto* q : p) {
                    if (!q->preset) continue;
                    ++presets;
                    // presetType is 0 until the first preset is seen. Two presets of different
                    // colours rule out a line whatever the random piece turns out to be.
                    if (presetType && presetType != q->type) sameColour = false;
                    presetType = q->type;
                }
                if (presets == 0 || !sameColour) continue;
                const char* way = dir == 0 ? "row" : "column";
                // Longer lines are reported once per window: four equal presets at x = 2 to 5 give
                // errors for x = 2 and x = 3.
                if (presets == 3) {
                    report.error(
                        "%s: layer 'candy': cell (%d,%d): preset pieces of colour %d at (%d,%d), "
                        "(%d,%d), (%d,%d) form a ready-made line in a %s",
                        file.c_str(), xs[0], ys[0], presetType, xs[0], ys[0], xs[1], ys[1], xs[2],
                        ys[2], way);
                    continue;
                }
                // Random pieces only take the level's colours, 1 to candynum, so they cannot
                // complete a line with a preset of a higher type. This has to come after the test
                // for three presets, which need no random piece.
                if (presetType > level.candynum) continue;
                // The game fills column by column from the left, each column from the top, and
                // keeps a random piece from completing the two pieces to its left or above it. So a
                // triple is safe when its last-filled cell (rightmost, or lowest) is the random
                // one.
                const Piece* last = dir == 0 ? p[2] : p[0];
                // Examples for a row with presets of colour 3: (3, 3, random) passes without a
                // report, (random, random, 3) is a warning, and (random, 3, 3) and (3, random, 3)
                // are errors, because the random cell is filled before the last preset is compared
                // with it.
                if (last->preset && presets == 1) {
                    // Two random pieces before a single preset match it now and then, as on any
                    // random board; worth knowing, not a fault.
                    report.warn(
                        "%s: layer 'candy': cell (%d,%d): random pieces may now and then complete "
                        "a %s of colour %d with this preset",
                        file.c_str(), dir == 0 ? xs[2] : xs[0], dir == 0 ? ys[2] : ys[0], way,
                        presetType);
                } else if (last->preset) {
                    report.error(
                        "%s: layer 'candy': cell (%d,%d): random pieces may complete a %s of "
                        "colour %d with the presets at (%d,%d)..(%d,%d)",
                        file.c_str(), xs[0], ys[0], way, presetType, xs[0], ys[0], xs[2], ys[2]);
                }
            }
        }
    }
}

}  // namespace levels
