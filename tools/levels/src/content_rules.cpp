/*
 * Checks a set of levels against one another instead of map by map. readLayouts loads the
 * catalogue and the Tiled maps and packs the layers of a cell into one integer, so comparing two
 * boards means comparing 81 numbers; mechanicsOf then turns cells and passtype into a list of
 * mechanic names. checkContent takes these layouts in rising level order and reports twins, bare
 * boards and badly introduced mechanics. The names tie the parts together: mechanicsOf writes them
 * and the table in mechanics() is matched against them by spelling.
 */
#include "content_rules.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "catalogue.h"
#include "file_text.h"
#include "guide.h"
#include "level_tiles.h"
#include "tmx_reader.h"

namespace levels {
namespace {

// Reads back what cellCode packed into bits 5 to 9. A cell with ice 2 and block 3 has the code 1 +
// 4 + 96 = 101, and 101 >> 5 gives 3 again.
uint32_t blockOf(uint32_t code) {
    return code >> 5 & 0x1f;
}
uint32_t candyOf(uint32_t code) {
    return code >> 10 & 0x3f;
}

// Goals that bring a mechanic of their own without an element on the board.
bool isGoalMechanic(const std::string& m) {
    // Ice is not in this list although it is a goal as well: it lies on the cells and so counts as
    // an element.
    return m == "fruit" || m == "timed" || m == "collect";
}

}  // namespace

// Bit 0 a board cell, then the ice GID, the block GID, the candy GID and a portal end.
uint32_t cellCode(uint32_t title, uint32_t ice, uint32_t block, uint32_t candy, uint32_t trans) {
    // A hole drops whatever its other layers hold, so 0 stands for a hole alone; a board cell is
    // at least 1.
    if (title == 0) return 0;
    if (candy >= kGidColor1 && candy < kGidColor1 + 6) candy = 0;
    // Rounds the GID down to the first of its group of six, which drops the colour and keeps the
    // countdown: an offset of 8 becomes 8 / 6 * 6 = 6.
    if (candy >= kGidCountdown10 && candy < kGidCountdown20 + 6)
        candy = kGidCountdown10 + (candy - kGidCountdown10) / 6 * 6;
    // The fields have room for 15 (ice), 31 (block) and 63 (candy). blockOf, candyOf and the bit
    // tests in mechanicsOf rely on these shifts and must change with them.
    return 1u | (ice & 0xf) << 1 | (block & 0x1f) << 5 | (candy & 0x3f) << 10 |
           (trans ? 1u : 0u) << 16;
}

std::vector<std::string> mechanicsOf(const LevelLayout& l) {
    std::vector<std::string> out;
    // Holes are skipped, so a predicate is asked about board cells only.
    auto any = [&](auto pred) {
        for (int i = 0; i < 81; ++i)
            if (l.cells[size_t(i)] && pred(l.cells[size_t(i)], i)) return true;
        return false;
    };
    auto block = [&](std::initializer_list<uint32_t> gids) {
        return any([&](uint32_t c, int) {
            return std::find(gids.begin(), gids.end(), blockOf(c)) != gids.end();
        });
    };
    // A preset special beside another of the given kind.
    auto pair = [&](uint32_t a, uint32_t b) {
        return any([&](uint32_t c, int i) {
            if (candyOf(c) != a) return false;
            // Splits the index into column and row so that neighbours can be bounds-checked; with
            // plain index arithmetic cell 8 would have cell 9 on its right, which starts the next
            // row.
            int x = i % 9, row = i / 9;
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                int nx = x + dx, nr = row + dy;
                if (nx >= 0 && nx < 9 && nr >= 0 && nr < 9 &&
                    candyOf(l.cells[size_t(nr * 9 + nx)]) == b)
                    return true;
            }
            return false;
        });
    };
    // A level with the ice goal counts even if no cell carries ice; other levels need ice bits in
    // a cell.
    if (l.passtype == 2 || any([](uint32_t c, int) { return (c >> 1 & 0xf) != 0; }))
        out.push_back("ice");
    if (l.passtype == 3) out.push_back("fruit");
    if (l.passtype == 4) out.push_back("timed");
    if (l.passtype == 5) out.push_back("collect");
    if (block({kGidLock})) out.push_back("lock");
    if (block({kGidBlocker1, kGidBlocker2, kGidBlocker2 + 1, kGidBlocker2 + 2, kGidBlocker5}))
        out.push_back("stone");
    if (block({kGidChocolate})) out.push_back("chocolate");
    if (block({kGidBox})) out.push_back("box");
    if (any([](uint32_t c, int) { return (c >> 16 & 1) != 0; })) out.push_back("portal");
    if (any([](uint32_t c, int) {
            return candyOf(c) >= kGidCountdown10 && candyOf(c) < kGidCountdown20 + 6;
        }))
        out.push_back("countdown");
    if (block({kGidCover})) out.push_back("cover");
    if (block({kGidBear})) out.push_back("bear");
    if (block({kGidChocolateSource})) out.push_back("chocolate source");
    if (block({kGidMovableBlocker})) out.push_back("meringue");
    if (any([](uint32_t c, int) { return candyOf(c) == kGidLockCover; }))
        out.push_back("lock and cover");
    if (block({kGidMachine})) out.push_back("machine");
    if (pair(kGidColourBomb, kGidStriped)) out.push_back("colour bomb + striped");
    if (pair(kGidAreaBomb, kGidStriped)) out.push_back("area bomb + striped");
    return out;
}

bool LevelLayout::has(const std::string& mechanic) const {
    return std::find(mechanics.begin(), mechanics.end(), mechanic) != mechanics.end();
}

bool LevelLayout::bare() const {
    // A plain board cell is exactly 1, and ice, block, candy or portal bits push it above that.
    // cellCode has already removed preset colours, so a board with nothing but those is still
    // bare.
    for (uint32_t c : cells)
        if (c > 1) return false;
    return true;
}

const std::vector<Mechanic>& mechanics() {
    // has() compares strings, so a name here must match the one mechanicsOf pushes; otherwise the
    // mechanic would look unused and be passed over without a report.
    static const std::vector<Mechanic> all = {
        {"ice", 16},
        {"fruit", 19},
        {"collect", 23},
        {"timed", 26},
        {"lock", 22},
        {"stone", 24},
        {"chocolate", 25},
        {"box", 27},
        {"portal", 28},
        {"countdown", 29},
        {"cover", 200},
        {"bear", 30},
        {"chocolate source", 33},
        {"meringue", 34},
        {"lock and cover", 43},
        {"machine", 35},
        {"colour bomb + striped", 36},
        {"area bomb + striped", 37},
    };
    return all;
}

int layoutDistance(const LevelLayout& a, const LevelLayout& b) {
    int d = 0;
    // A hole against a board cell counts as a difference just as a changed element does.
    for (size_t i = 0; i < 81; ++i) d += a.cells[i] != b.cells[i];
    return d;
}

std::vector<LevelLayout> readLayouts(const std::string& root) {
    std::vector<LevelLayout> out;
    Report quiet;  // the map checks report what is wrong with a single map
    auto text = readWhole(root + "/share/candy/share/stage.xml");
    auto catalogue = text ? readCatalogue(*text, "stage.xml", quiet) : std::nullopt;
    // Without a readable catalogue the result is empty, and checkContent then finds nothing to
    // report.
    if (!catalogue) return out;
    const std::string folder = root + "/share/candy/share/map";
    FileReader beside = [&](const std::string& name) { return readWhole(folder + "/" + name); };
    // Entry 0 is passed over; from there on the index is the level number and the number in the
    // map's file name.
    for (size_t n = 1; n < catalogue->size(); ++n) {
        std::string name = "m" + std::to_string(n) + ".tmx";
        auto tmx = readWhole(folder + "/" + name);
        auto map = tmx ? readTmx(*tmx, name, beside, quiet) : std::nullopt;
        const Layer* title = map ? map->layer("title") : nullptr;
        // A skipped map leaves a gap, so a position in the result need not match the level;
        // l.level carries the number.
        if (!title || title->gids.size() != 81) continue;
        LevelLayout l;
        l.level = int(n);
        l.passtype = (*catalogue)[n].passtype;
        // A layer that is absent or has another size reads as zeros, that is, as nothing on it.
        auto gid = [&](const char* layer, size_t i) -> uint32_t {
            const Layer* g = map->layer(layer);
            return g && g->gids.size() == 81 ? g->gids[i] : 0;
        };
        for (size_t i = 0; i < 81; ++i)
            l.cells[i] = cellCode(gid("title", i), gid("ice", i), gid("block", i), gid("candy", i),
                                  gid("trans", i));
        l.mechanics = mechanicsOf(l);
        out.push_back(std::move(l));
    }
    return out;
}

// The first layout in the vector that has a mechanic is taken as its introduction, so the layouts
// must come in rising level order, as readLayouts gives them.
void checkContent(const std::vector<LevelLayout>& layouts,
                  const std::function<std::vector<int>(int)>& tipsOf, Report& report) {
    for (size_t i = 0; i < layouts.size(); ++i)
        for (size_t j = i + 1; j < layouts.size(); ++j) {
            int d = layoutDistance(layouts[i], layouts[j]);
            // With kTwinCells at 6, a distance of 6 is refused and 7 passes.
            if (d <= kTwinCells)
                report.error(
                    "levels %d and %d: layouts differ in only %d cells (at least %d needed)",
                    layouts[i].level, layouts[j].level, d, kTwinCells + 1);
        }
    for (const LevelLayout& l : layouts)
        if (l.level >= kBareFrom && l.bare())
            report.error("level %d: a bare board (no element on any cell) after level %d", l.level,
                         kBareFrom - 1);
    std::map<int, std::vector<std::string>> introducedAt;
    for (const Mechanic& m : mechanics()) {
        const LevelLayout* first = nullptr;
        int returns = 0;
        for (const LevelLayout& l : layouts) {
            if (!l.has(m.name)) continue;
            if (!first) {
                first = &l;
            } else {
                ++returns;
            }
        }
        // A mechanic that no level uses is not an error.
        if (!first) continue;
        introducedAt[first->level].push_back(m.name);
        std::vector<int> tips = tipsOf(first->level);
        if (std::find(tips.begin(), tips.end(), m.tip) == tips.end())
            report.error(
                "level %d: first level with %s, but its guide does not explain it (tip %d)",
                first->level, m.name, m.tip);
        // The first level is not one of the returns, so a mechanic needs 1 + 12 = 13 levels in
        // all.
        if (returns < kReturnsAtLeast)
            report.error("%s: after its first level (%d) back in only %d levels (at least %d)",
                         m.name, first->level, returns, kReturnsAtLeast);
    }
    for (const auto& [level, names] : introducedAt) {
        // Lock and stone on one level make two elements and are refused; ice and collect make one
        // element and one goal and pass.
        std::vector<std::string> elements;
        for (const std::string& n : names)
            if (!isGoalMechanic(n)) elements.push_back(n);
        // A goal may arrive on the level that brings an element for it (ice on the first ice
        // level).
        if (elements.size() > 1 || (names.size() > 1 && elements.empty())) {
            std::string list;
            for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
            report.error("level %d: brings %zu mechanics at once (%s); one at a time", level,
                         names.size(), list.c_str());
        }
    }
}

void checkContent(const std::vector<LevelLayout>& layouts, Report& report) {
    checkContent(
        layouts,
        [](int level) {
            // Steps without a hand count too, since a message alone can explain a mechanic.
            std::vector<int> tips;
            for (const GuideStep& s : guideSteps(level)) tips.push_back(s.tipId);
            return tips;
        },
        report);
}

}  // namespace levels
