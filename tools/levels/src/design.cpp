/*
 * Turns level designs into the texts of the asset files: Tiled maps, two tile sets and the
 * catalogue. makeLevels lays the cells, ice, fixed elements and column markers of a design with
 * fixedLayers; for a guided design presetSearch then fills the board with colours and keeps the
 * first filling that validateMap accepts. Everything stays in memory as path and text pairs until
 * writeFiles puts it on disk. The two steps share the layer order: the hidden marker layers must
 * come last, since presetSearch inserts its candy layer just before them.
 */
#include "design.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "board.h"
#include "level_tiles.h"
#include "map_writer.h"
#include "validator.h"

namespace levels {
namespace {

// Board y counts up from the bottom while grid row 0 is the top, so y = 8 reads row 0. A row that
// is too short reads as holes; y itself must be within 0..8.
char gridAt(const Grid& g, int x, int y) {
    const std::string& row = g[size_t(8 - y)];
    return size_t(x) < row.size() ? row[size_t(x)] : '.';
}

bool isCell(const Design& d, int x, int y) {
    return gridAt(d.shape, x, y) == '#';
}

uint32_t blockGid(char c) {
    switch (c) {
        case 'B':
            return kGidBlocker1;
        case '2':
        case '3':
        case '4':
        case '5':
            // The layered blockers take their ids by offset, so those four ids must stay
            // consecutive: '4' gives kGidBlocker2 + 2.
            return kGidBlocker2 + uint32_t(c - '2');
        case 'M':
            return kGidMovableBlocker;
        case 'L':
            return kGidLock;
        case 'C':
            return kGidCover;
        case 'X':
            return kGidBox;
        case 'K':
            return kGidChocolate;
        case 'P':
            return kGidChocolateSource;
        case 'R':
            return kGidBear;
        case 'G':
            return kGidMachine;
        default:
            return 0;
    }
}

// Rounds up to the next countdown that has its own tiles: 12 uses the 15 set, and whatever is
// above 15 uses the 20 set.
uint32_t countdownBase(int time) {
    return time <= 10 ? kGidCountdown10 : time <= 15 ? kGidCountdown15 : kGidCountdown20;
}

// The preset piece of a candy letter; 0 for none.
uint32_t candyGid(const Design& d, char c, int x, int y) {
    switch (c) {
        case 'F':
            return kGidFruitXr;
        case 'N':
            return kGidFruitCm;
        case 'T':
            return kGidStriped;
        case 'O':
            return kGidAreaBomb;
        case 'Q':
            return kGidColourBomb;
        case 'W':
            return kGidLockCover;
        case 'D': {
            // A colour that changes from bomb to bomb, so two bombs side by side never match.
            int colour = (x * 2 + y * 3) % d.info.candynum + 1;
            // With candynum 5, the cell x = 1, y = 2 gets (2 + 6) % 5 + 1 = 4, that is the fourth
            // tile of the countdown set.
            return countdownBase(d.bombTime) + uint32_t(colour - 1);
        }
        default:
            return 0;
    }
}

// Layers are stored row by row from the top, nine to a row: x = 2, y = 7 lands at index 11. A
// second put on the same cell replaces the first.
void put(LayerGrid& g, int x, int y, uint32_t gid) {
    g[size_t((8 - y) * 9 + x)] = gid;
}

// The layers of a design except the preset pieces of a guided level.
std::vector<MapLayer> fixedLayers(const Design& d, bool& portals) {
    MapLayer title{"title"}, ice{"ice"}, block{"block"}, candy{"candy"}, start{"start"},
        trans{"trans"};
    bool anyIce = false, anyBlock = false, anyCandy = false;
    const bool fruit = d.info.passtype == 3;
    // Counts the portal columns so far; it gives each of them its own two portal tiles.
    int pair = 0;
    for (int x = 0; x < 9; ++x) {
        std::vector<std::pair<int, int>> runs;  // (top, bottom), from the top down
        // Collects the unbroken stretches of cells in the column. Cells at y = 8..6 and 3..0 give
        // the runs (8, 6) and (3, 0).
        for (int y = 8; y >= 0;) {
            while (y >= 0 && !isCell(d, x, y)) --y;
            if (y < 0) break;
            int top = y;
            while (y >= 0 && isCell(d, x, y)) --y;
            runs.push_back({top, y + 1});
        }
        // Fixed elements never stand on the top cell of a run: they would cut the column from
        // its refill.
        std::vector<int> tops;
        for (auto [top, bottom] : runs) tops.push_back(top);
        for (auto [top, bottom] : runs)
            for (int y = bottom; y <= top; ++y) {
                const bool feedCell = std::find(tops.begin(), tops.end(), y) != tops.end();
                put(title.gids, x, y, (x + y) % 2 ? kGidCellDark : kGidCell);
                char i = gridAt(d.ice, x, y);
                if (i == '1' || i == '2') {
                    put(ice.gids, x, y, i == '2' ? kGidIce2 : kGidIce1);
                    anyIce = true;
                }
                // A block letter wins over a candy letter on the same cell. On a feed cell the
                // block is dropped, and so is 'W', because a locked piece is just as fixed. Guided
                // designs get no candy here, as presetSearch supplies the whole layer.
                if (uint32_t b = feedCell ? 0 : blockGid(gridAt(d.block, x, y))) {
                    put(block.gids, x, y, b);
                    anyBlock = true;
                } else if (uint32_t c = d.guided || (feedCell && gridAt(d.candy, x, y) == 'W')
                                            ? 0
                                            : candyGid(d, gridAt(d.candy, x, y), x, y)) {
                    put(candy.gids, x, y, c);
                    anyCandy = true;
                }
            }
        // A column without cells needs no markers, and the code below relies on at least one run.
        if (runs.empty()) continue;
        const uint32_t exitGid = fruit ? kGidFruitEnd : kGidEnd;
        bool single = false;
        for (auto [top, bottom] : runs) single |= top == bottom;
        // A one-cell run cannot hold both markers, and fruit must reach the exits at the bottom:
        // such columns fall through their holes.
        if (d.bridge == Bridge::kFall || single || (fruit && d.bridge != Bridge::kPortal)) {
            // Only the outer ends are marked. Runs (8, 6) and (3, 0) get a start at 8 and an exit
            // at 0, with nothing at 6 and 3, so the column is one segment.
            put(start.gids, x, runs.front().first, kGidStart);
            put(start.gids, x, runs.back().second, exitGid);
        } else if (d.bridge == Bridge::kPortal && runs.size() == 2 && pair < 9) {
            // The tile offsets go up in twos: the first portal column uses 2 and 3, the second 4
            // and 5. The upper run gets no end marker and the lower run no start marker, since the
            // portal joins them.
            put(start.gids, x, runs[0].first, kGidStart);
            put(trans.gids, x, runs[0].second, kPortalFirstGid + uint32_t(2 + 2 * pair));
            put(trans.gids, x, runs[1].first, kPortalFirstGid + uint32_t(3 + 2 * pair));
            put(start.gids, x, runs[1].second, exitGid);
            ++pair;
        } else {
            // Also taken by portal columns that do not have exactly two runs. Only the lowest run
            // can get the fruit exit; the runs above it end in a plain end marker.
            for (size_t r = 0; r < runs.size(); ++r) {
                put(start.gids, x, runs[r].first, kGidStart);
                put(start.gids, x, runs[r].second, r + 1 == runs.size() ? exitGid : kGidEnd);
            }
        }
    }
    portals = pair > 0;
    std::vector<MapLayer> layers{title};
    if (anyIce) layers.push_back(ice);
    if (anyBlock) layers.push_back(block);
    if (anyCandy) layers.push_back(candy);
    // The start layer is added even when nothing else is, and trans follows it only when portals
    // exist. presetSearch counts on this to find its place from the end.
    start.visible = false;
    layers.push_back(start);
    if (portals) {
        trans.visible = false;
        layers.push_back(trans);
    }
    return layers;
}

// Searches preset colours for a guided design: the plants get colours by letter, every other cell
// a colour that forms no line with what is already set; the board is kept when the level passes
// every check without a warning.
bool presetSearch(const Design& d, std::vector<MapLayer>& layers, bool portals,
                  const FileSet& tilesets, Report& report) {
    // Lets the validator read the tile sets from memory, as nothing has been written to disk yet.
    FileReader readTileset = [&](const std::string& name) -> std::optional<std::string> {
        auto it = tilesets.find(name);
        if (it == tilesets.end()) return std::nullopt;
        return it->second;
    };
    const int colours = d.info.candynum;
    for (int attempt = 0; attempt < 200000; ++attempt) {
        // The seed depends only on the level and the attempt, so the same design yields the same
        // board on each run. Changing the number or order of the draws below changes the boards
        // that come out.
        std::mt19937 rng(uint32_t(d.info.stageid * 7919 + attempt));
        std::array<std::array<int, 9>, 9> colour{};  // [x][y], 0 = unset
        std::array<std::array<int, 9>, 9> kind{};
        int letterColour[26] = {};
        // All 26 letters draw a colour whether used or not, so adding a plant does not shift the
        // later draws. Two letters may draw the same colour.
        for (int& c : letterColour) c = int(rng() % uint32_t(colours)) + 1;
        for (const Plant& p : d.plants) {
            // Fruit is stored as -1: not zero, so the filler leaves the cell alone, and not a real
            // colour, so it forms no line.
            colour[size_t(p.x)][size_t(p.y)] =
                p.kind == kFruitXr ? -1 : letterColour[p.letter - 'A'];
            kind[size_t(p.x)][size_t(p.y)] = p.kind;
        }
        // Tries the three windows of three that contain the cell, across and down. With colour 2
        // at x - 1 and x + 1, the window k = -1 counts three and refuses 2. A planted colour bomb
        // carries its letter's colour but does not count towards a line.
        auto makesLine = [&](int x, int y, int c) {
            auto same = [&](int i, int j) {
                return i >= 0 && i < 9 && j >= 0 && j < 9 && colour[size_t(i)][size_t(j)] == c &&
                       kind[size_t(i)][size_t(j)] != kColourBomb;
            };
            for (int k = -2; k <= 0; ++k) {
                int n = 0, m = 0;
                for (int i = k; i < k + 3; ++i) {
                    n += i == 0 || same(x + i, y);
                    m += i == 0 || same(x, y + i);
                }
                if (n == 3 || m == 3) return true;
            }
            return false;
        };
        bool stuck = false;
        for (int x = 0; x < 9 && !stuck; ++x) {
            for (int y = 8; y >= 0; --y) {
                // Holes, planted cells and cells with a block letter get no filler.
                if (!isCell(d, x, y) || colour[size_t(x)][size_t(y)] ||
                    blockGid(gridAt(d.block, x, y)))
                    continue;
                std::vector<int> candidates;
                for (int c = 1; c <= colours; ++c) {
                    if (!makesLine(x, y, c)) candidates.push_back(c);
                }
                // There is no backtracking: a cell with no colour left ends the attempt, and the
                // next seed starts over.
                if (candidates.empty()) {
                    stuck = true;
                    break;
                }
                colour[size_t(x)][size_t(y)] = candidates[rng() % candidates.size()];
            }
        }
        if (stuck) continue;
        MapLayer candy{"candy"};
        for (int x = 0; x < 9; ++x) {
            for (int y = 0; y < 9; ++y) {
                int c = colour[size_t(x)][size_t(y)];
                if (!c) continue;
                int k = kind[size_t(x)][size_t(y)];
                uint32_t base = k == kCountdown15   ? kGidCountdown15
                                : k == kCountdown20 ? kGidCountdown20
                                                    : kGidColor1;
                // A colour bomb ignores its letter's colour, and fruit must be caught before the
                // sum because its colour is -1. A plain piece of colour 3 becomes kGidColor1 + 2.
                uint32_t gid = k == kColourBomb ? kGidColourBomb
                               : k == kFruitXr  ? kGidFruitXr
                                                : base + uint32_t(c - 1);
                put(candy.gids, x, y, gid);
            }
        }
        // Works on a copy, so a refused board leaves the caller's layers as they were.
        std::vector<MapLayer> withCandy = layers;
        withCandy.insert(withCandy.end() - (portals ? 2 : 1), candy);  // below the hidden layers
        Report trial;
        // Checks the very text that would be written. The separate report keeps the complaints
        // about refused attempts from reaching the caller.
        validateMap(d.info.stageid, d.info, writeTmx(withCandy, portals), "m", readTileset, trial);
        if (trial.ok() && trial.warnings().empty()) {
            layers = withCandy;
            return true;
        }
    }
    report.error("level %d: no preset board satisfies the guide", d.info.stageid);
    return false;
}

}  // namespace

// Asks blockGid, so a letter added there is accepted here too.
bool isBlockLetter(char c) {
    return blockGid(c) != 0;
}
// This list repeats the cases of candyGid and must be changed together with them.
bool isCandyLetter(char c) {
    return std::string("FNDTOQW").find(c) != std::string::npos;
}

FileSet makeLevels(const std::vector<Design>& designs, Report& report) {
    FileSet files;
    const std::string map = std::string(kMapFolder) + "/";
    FileSet tilesets = {{kBoardTilesetFile, writeBoardTileset()},
                        {kPortalTilesetFile, writePortalTileset()}};
    // The maps folder is prefixed only for the output; the validator looks the tile sets up by
    // bare file name.
    for (const auto& [name, text] : tilesets) files[map + name] = text;
    // A filler record takes index 0, so that level 1 sits at index 1 of the catalogue.
    LevelInfo zero;
    zero.passtype = 1;
    zero.candynum = 4;
    zero.valid = true;
    std::vector<LevelInfo> catalogue{zero};
    for (const Design& d : designs) {
        catalogue.push_back(d.info);
        bool portals = false;
        std::vector<MapLayer> layers = fixedLayers(d, portals);
        // A failed search skips only this map. The error is in the report and the level's record
        // stays in the catalogue, so the caller must check the report before using the files.
        if (d.guided && !presetSearch(d, layers, portals, tilesets, report)) continue;
        files[map + "m" + std::to_string(d.info.stageid) + ".tmx"] = writeTmx(layers, portals);
    }
    files[kCataloguePath] = writeCatalogue(catalogue);
    return files;
}

bool writeFiles(const FileSet& files, const std::string& root, Report& report) {
    namespace fs = std::filesystem;
    for (const auto& [path, text] : files) {
        fs::path full = fs::path(root) / path;
        std::error_code ec;
        // The error code is not looked at: if the folder is missing, opening the file fails and
        // the test below reports it.
        fs::create_directories(full.parent_path(), ec);
        // Binary mode keeps line ends as generated on every platform.
        std::ofstream out(full, std::ios::binary);
        out << text;
        if (!out) {
            report.error("%s: cannot be written", full.string().c_str());
            // Stops at the first failure; files written before it stay on disk.
            return false;
        }
    }
    return true;
}

}  // namespace levels
