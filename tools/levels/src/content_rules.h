#pragma once
// Rules over the whole set of levels rather than one map: every level looks different from every
// other, boards after the first levels carry something to play with, and each mechanic arrives
// with the guide tip that explains it, alone, and comes back often enough to be learnt.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "report.h"

namespace levels {

// One level as these rules see it: per cell what a player sees of the layout (colours of
// preset pieces aside), and the mechanics it uses.
struct LevelLayout {
    int level = 0;
    int passtype = 0;
    std::array<uint32_t, 81> cells{};  // 0 a hole; else a code of the cell's layers
    std::vector<std::string> mechanics;

    bool has(const std::string& mechanic) const;
    bool bare() const;  // no element on any cell
};

struct Mechanic {
    const char* name;
    int tip;  // the guide tip that explains it
};

// Every mechanic the rules follow, in no particular order.
const std::vector<Mechanic>& mechanics();

inline constexpr int kTwinCells = 6;        // levels at most this many cells apart are twins
inline constexpr int kBareFrom = 21;        // from this level on, no bare board
inline constexpr int kReturnsAtLeast = 12;  // a mechanic comes back in this many later levels

// A cell's code from the GIDs of its layers (title 0: a hole). Plain colour presets read as
// random pieces and a countdown bomb's colour does not count: they do not change the layout.
uint32_t cellCode(uint32_t title, uint32_t ice, uint32_t block, uint32_t candy, uint32_t trans);

// The mechanics a layout uses (its passtype and cells set).
std::vector<std::string> mechanicsOf(const LevelLayout& layout);

// Cells in which two layouts differ.
int layoutDistance(const LevelLayout& a, const LevelLayout& b);

// The layouts of every level of the tree under `root` (a runtime or assets folder). Faults of
// single maps are left to the map checks; a level that cannot be read is skipped.
std::vector<LevelLayout> readLayouts(const std::string& root);

// Twins, bare boards, and each mechanic's first level (alone, with its guide tip) and returns.
// `tipsOf(level)` gives the guide tips the game shows on a level.
void checkContent(const std::vector<LevelLayout>& layouts,
                  const std::function<std::vector<int>(int)>& tipsOf, Report& report);

// The same with the game's guide table.
void checkContent(const std::vector<LevelLayout>& layouts, Report& report);

}  // namespace levels
