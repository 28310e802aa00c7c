#include "chapter1.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "board.h"
#include "level_tiles.h"
#include "map_writer.h"
#include "validator.h"

namespace levels {
namespace {

using Grid = std::array<const char*, 9>;  // row 0 is the top of the board (y = 8)

enum PlantKind { kPlain, kCountdown15, kCountdown20, kColourBomb };

// A preset piece the tutorial needs; pieces with the same letter have the same colour.
struct Plant {
    int x, y;
    char letter;
    PlantKind kind = kPlain;
};

struct Design {
    LevelInfo info;
    Grid shape;             // '#' board cell, '.' hole
    Grid ice{};             // '1' or '2' layers
    Grid block{};           // 'B' blocker, '2' two-layer blocker, 'M' movable blocker, 'L' lock, 'C' cover
    bool bridgeHoles = false;  // one column segment across holes (pieces fall through them)
    bool portalGap = false;    // row 4 is empty; every column's upper half feeds its lower half by portal
    bool guided = false;       // every cell preset, searched against the guide
    std::vector<Plant> plants;
};

Design make(LevelInfo level, Grid shape) {
    Design d;
    d.info = level;
    d.shape = shape;
    return d;
}

constexpr Grid kFull = {"#########", "#########", "#########", "#########", "#########",
                        "#########", "#########", "#########", "#########"};

LevelInfo info(int id, int move, int one, int two, int three, int type, int colours,
               std::vector<std::pair<int, int>> targets = {}) {
    LevelInfo l;
    l.stageid = id;
    l.move = move;
    l.onestar = one;
    l.twostar = two;
    l.threestar = three;
    l.passtype = type;
    l.candynum = colours;
    l.targetCount = int(targets.size());
    for (size_t k = 0; k < targets.size(); ++k) {
        l.targetCode[k] = targets[k].first;
        l.targetAmount[k] = targets[k].second;
    }
    l.valid = true;
    return l;
}

std::vector<Design> designs() {
    std::vector<Design> d;
    {  // 1: first swaps
        Design l = make(info(1, 20, 1500, 3000, 5000, 1, 4), kFull);
        l.guided = true;
        l.plants = {{6, 6, 'A'}, {7, 5, 'A'}, {7, 4, 'A'}, {7, 6, 'B'},   // step 0: column 7
                    {5, 4, 'C'}, {6, 3, 'C'}, {6, 5, 'C'}, {6, 4, 'D'},   // step 1: column 6
                    {4, 2, 'E'}, {3, 3, 'E'}, {5, 3, 'E'}, {4, 3, 'F'}};  // step 2: row 3
        d.push_back(l);
    }
    {  // 2: four in a column makes a striped piece, which then fires along its row
        Design l = make(info(2, 20, 2000, 4000, 6000, 1, 4), kFull);
        l.guided = true;
        l.plants = {{6, 4, 'K'}, {6, 5, 'K'}, {6, 7, 'K'}, {7, 6, 'K'}, {6, 6, 'Z'},
                    {5, 3, 'K'}, {7, 3, 'K'}};
        d.push_back(l);
    }
    {  // 3: an L/T of five makes an area bomb
        Design l = make(info(3, 22, 2500, 5000, 7500, 1, 4),
                 {".#######.", "#########", "#########", "#########", "#########", "#########", "#########",
                  "#########", ".#######."});
        l.guided = true;
        l.plants = {{1, 4, 'K'}, {2, 4, 'K'}, {3, 3, 'K'}, {3, 5, 'K'}, {4, 4, 'K'}, {3, 4, 'Z'},
                    {2, 2, 'K'}, {4, 2, 'K'}};
        d.push_back(l);
    }
    {  // 4: a colour bomb, swapped with the piece above it
        Design l = make(info(4, 25, 2000, 5000, 8000, 5, 4, {{2, 20}, {3, 20}}), kFull);
        l.guided = true;
        l.plants = {{5, 3, 'Q', kColourBomb}};
        d.push_back(l);
    }
    {  // 5: five in a row makes a colour bomb, then it is used
        Design l = make(info(5, 25, 2500, 5500, 8500, 5, 5, {{8, 1}, {4, 25}}), kFull);
        l.guided = true;
        l.plants = {{1, 2, 'K'}, {2, 2, 'K'}, {4, 2, 'K'}, {5, 2, 'K'}, {3, 3, 'K'}, {3, 2, 'Z'}};
        d.push_back(l);
    }
    {  // 6: first ice
        Design l = make(info(6, 25, 3000, 6000, 9000, 2, 5), kFull);
        l.ice = {"..11111..", "..11111..", "..11111..", "..11111..", "..11111..", "..11111..", ".........",
                 ".........", "........."};
        l.guided = true;
        l.plants = {{5, 6, 'A'}, {6, 5, 'A'}, {6, 7, 'A'}, {6, 6, 'B'}};
        d.push_back(l);
    }
    {  // 7: boosters appear; blockers at the foot of five columns
        Design l = make(info(7, 25, 4000, 8000, 12000, 1, 5),
                 {"..#####..", ".#######.", "#########", "#########", "#########", "#########", "#########",
                  ".#######.", "..#####.."});
        l.block = {".........", ".........", ".........", ".........", ".........", ".........", ".........",
                   ".B.....B.", "..B.B.B.."};
        d.push_back(l);
    }
    {  // 8: ice on an hourglass; double ice in the waist
        Design l = make(info(8, 30, 3500, 7000, 11000, 2, 5),
                 {"#########", "#########", ".#######.", "..#####..", "...###...", "..#####..", ".#######.",
                  "#########", "#########"});
        l.ice = {"111111111", ".........", ".........", ".........", "...222...", ".........", ".........",
                 ".........", "111111111"};
        d.push_back(l);
    }
    {  // 9: countdown bombs
        Design l = make(info(9, 25, 5000, 9000, 13000, 1, 5), kFull);
        l.guided = true;
        l.plants = {{4, 2, 'K', kCountdown15}, {2, 2, 'K'}, {3, 3, 'K'}, {3, 2, 'Z'}, {5, 5, 'M', kCountdown20}};
        d.push_back(l);
    }
    {  // 10: locked pieces around a hollow centre
        Design l = make(info(10, 28, 4000, 8000, 12000, 5, 5, {{1, 25}, {3, 25}}),
                 {"#########", "#########", "#########", "###...###", "###...###", "###...###", "#########",
                  "#########", "#########"});
        // Locks on the bottom row and low in the outer columns, so no column is cut off from its feed.
        l.block = {".........", ".........", ".........", ".........", ".........", ".........", ".L.....L.",
                   ".........", "L.L.L.L.L"};
        l.bridgeHoles = true;
        d.push_back(l);
    }
    {  // 11: portals carry pieces over the gap into the iced lower half
        Design l = make(info(11, 30, 5000, 10000, 15000, 2, 5),
                 {"#########", "#########", "#########", "#########", ".........", "#########", "#########",
                  "#########", "#########"});
        l.ice = {".........", ".........", ".........", ".........", ".........", ".........", ".........",
                 "111111111", "111111111"};
        l.portalGap = true;
        d.push_back(l);
    }
    {  // 12: a heart with two-layer blockers, movable blockers and covered pieces
        Design l = make(info(12, 30, 6000, 11000, 16000, 5, 5, {{2, 30}, {5, 30}, {7, 3}}),
                 {".###.###.", "#########", "#########", "#########", "#########", ".#######.", "..#####..",
                  "...###...", "...###..."});
        l.block = {".........", ".........", ".M.....M.", ".........", "..2...2..", ".........", "...C.C...",
                   "....C....", "........."};
        d.push_back(l);
    }
    return d;
}

bool isCell(const Design& d, int x, int y) { return d.shape[size_t(8 - y)][x] == '#'; }

char gridAt(const Grid& g, int x, int y) { return g[size_t(8 - y)] ? g[size_t(8 - y)][x] : '.'; }

uint32_t blockGid(char c) {
    switch (c) {
        case 'B': return kGidBlocker1;
        case '2': return kGidBlocker2;
        case 'M': return kGidMovableBlocker;
        case 'L': return kGidLock;
        case 'C': return kGidCover;
        default: return 0;
    }
}

void put(LayerGrid& g, int x, int y, uint32_t gid) { g[size_t((8 - y) * 9 + x)] = gid; }

// The layers of a design except the candy layer.
std::vector<MapLayer> fixedLayers(const Design& d) {
    MapLayer title{"title"}, ice{"ice"}, block{"block"}, start{"start"}, trans{"trans"};
    bool anyIce = false, anyBlock = false;
    for (int x = 0; x < 9; ++x) {
        for (int y = 0; y < 9; ++y) {
            if (!isCell(d, x, y)) continue;
            put(title.gids, x, y, (x + y) % 2 ? kGidCellDark : kGidCell);
            char i = gridAt(d.ice, x, y);
            if (i == '1' || i == '2') {
                put(ice.gids, x, y, i == '2' ? kGidIce2 : kGidIce1);
                anyIce = true;
            }
            if (uint32_t b = blockGid(gridAt(d.block, x, y))) {
                put(block.gids, x, y, b);
                anyBlock = true;
            }
        }
        // Column segments: each run of cells (or the whole column when holes are bridged) gets a
        // start at its top and an end at its bottom, except where a portal takes that role.
        int y = 8;
        while (y >= 0) {
            while (y >= 0 && !isCell(d, x, y)) --y;
            if (y < 0) break;
            int top = y;
            if (d.bridgeHoles) {
                int bottom = 0;
                while (!isCell(d, x, bottom)) ++bottom;
                y = bottom - 1;
                put(start.gids, x, top, kGidStart);
                put(start.gids, x, bottom, kGidEnd);
                continue;
            }
            while (y >= 0 && isCell(d, x, y)) --y;
            int bottom = y + 1;
            bool upperHalf = d.portalGap && bottom == 5, lowerHalf = d.portalGap && top == 3;
            if (!lowerHalf) put(start.gids, x, top, kGidStart);
            if (!upperHalf) put(start.gids, x, bottom, kGidEnd);
            if (upperHalf) put(trans.gids, x, bottom, kPortalFirstGid + uint32_t(2 + 2 * x));
            if (lowerHalf) put(trans.gids, x, top, kPortalFirstGid + uint32_t(3 + 2 * x));
        }
    }
    std::vector<MapLayer> layers{title};
    if (anyIce) layers.push_back(ice);
    if (anyBlock) layers.push_back(block);
    start.visible = false;
    layers.push_back(start);
    if (d.portalGap) {
        trans.visible = false;
        layers.push_back(trans);
    }
    return layers;
}

// Searches preset colours for a guided design: the plants get colours by letter, every other cell
// a colour that forms no line with what is already set; the board is kept when the level passes
// every check without a warning.
bool presetSearch(const Design& d, std::vector<MapLayer>& layers, const FileSet& tilesets, Report& report) {
    FileReader readTileset = [&](const std::string& name) -> std::optional<std::string> {
        auto it = tilesets.find(name);
        if (it == tilesets.end()) return std::nullopt;
        return it->second;
    };
    const int colours = d.info.candynum;
    for (int attempt = 0; attempt < 200000; ++attempt) {
        std::mt19937 rng(uint32_t(d.info.stageid * 7919 + attempt));
        std::array<std::array<int, 9>, 9> colour{};  // [x][y], 0 = unset
        std::array<std::array<int, 9>, 9> kind{};
        int letterColour[26] = {};
        for (int& c : letterColour) c = int(rng() % uint32_t(colours)) + 1;
        for (const Plant& p : d.plants) {
            colour[size_t(p.x)][size_t(p.y)] = letterColour[p.letter - 'A'];
            kind[size_t(p.x)][size_t(p.y)] = p.kind;
        }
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
                if (!isCell(d, x, y) || colour[size_t(x)][size_t(y)] || blockGid(gridAt(d.block, x, y))) continue;
                std::vector<int> candidates;
                for (int c = 1; c <= colours; ++c) {
                    if (!makesLine(x, y, c)) candidates.push_back(c);
                }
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
                uint32_t base = kind[size_t(x)][size_t(y)] == kCountdown15   ? kGidCountdown15
                                : kind[size_t(x)][size_t(y)] == kCountdown20 ? kGidCountdown20
                                                                             : kGidColor1;
                put(candy.gids, x, y, kind[size_t(x)][size_t(y)] == kColourBomb ? kGidColourBomb : base + uint32_t(c - 1));
            }
        }
        std::vector<MapLayer> withCandy = layers;
        withCandy.insert(withCandy.end() - 1, candy);  // below the hidden start layer
        Report trial;
        validateMap(d.info.stageid, d.info, writeTmx(withCandy, d.portalGap), "m", readTileset, trial);
        if (trial.ok() && trial.warnings().empty()) {
            layers = withCandy;
            return true;
        }
    }
    report.error("level %d: no preset board satisfies the guide", d.info.stageid);
    return false;
}

}  // namespace

FileSet makeChapter1(Report& report) {
    FileSet files;
    const std::string map = std::string(kMapFolder) + "/";
    FileSet tilesets = {{kBoardTilesetFile, writeBoardTileset()}, {kPortalTilesetFile, writePortalTileset()}};
    for (const auto& [name, text] : tilesets) files[map + name] = text;
    LevelInfo zero = info(0, 0, 0, 0, 0, 1, 4);
    std::vector<LevelInfo> catalogue{zero};
    for (const Design& d : designs()) {
        catalogue.push_back(d.info);
        std::vector<MapLayer> layers = fixedLayers(d);
        if (d.guided && !presetSearch(d, layers, tilesets, report)) continue;
        files[map + "m" + std::to_string(d.info.stageid) + ".tmx"] = writeTmx(layers, d.portalGap);
    }
    files[kCataloguePath] = writeCatalogue(catalogue);
    return files;
}

bool writeFiles(const FileSet& files, const std::string& root, Report& report) {
    namespace fs = std::filesystem;
    for (const auto& [path, text] : files) {
        fs::path full = fs::path(root) / path;
        std::error_code ec;
        fs::create_directories(full.parent_path(), ec);
        std::ofstream out(full, std::ios::binary);
        out << text;
        if (!out) {
            report.error("%s: cannot be written", full.string().c_str());
            return false;
        }
    }
    return true;
}

}  // namespace levels
