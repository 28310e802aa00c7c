#pragma once
// A level as its designer describes it: the catalogue record, the board's shape, the patterns of
// ice, fixed elements and preset pieces, how columns are joined across holes, and for the
// tutorial levels the pieces each guide step needs. The generator turns designs into the
// catalogue and the Tiled maps the game reads.

#include <array>
#include <map>
#include <string>
#include <vector>

#include "catalogue.h"
#include "report.h"

namespace levels {

using Grid = std::array<std::string, 9>;  // row 0 is the top of the board (y = 8); '.' = nothing

enum PlantKind { kPlain, kCountdown15, kCountdown20, kColourBomb, kFruitXr };

// A preset piece a tutorial step needs; pieces with the same letter have the same colour.
struct Plant {
    int x = 0, y = 0;
    char letter = 'A';
    PlantKind kind = kPlain;
};

// How a column crosses the holes of the shape.
enum class Bridge {
    kSegments,  // every run of cells is a segment of its own, fed from its top
    kFall,      // one segment from the top cell to the bottom one: pieces fall through the holes
    kPortal,    // a column of two runs: the upper run's bottom is a portal into the lower run's top
};

struct Design {
    LevelInfo info;
    Grid shape;  // '#' board cell, '.' hole
    Grid ice;    // '1' or '2' layers
    Grid block;  // block.h letters: L lock, C cover, B blocker, 2..5 layered, M movable, X box,
                 // K chocolate, P chocolate source, R bear, G machine
    Grid candy;  // F fruit "xr", N fruit "cm", D countdown bomb, T striped, O area bomb,
                 // Q colour bomb, W locked and covered
    Bridge bridge = Bridge::kSegments;
    int bombTime = 15;    // countdown of the 'D' bombs: 10, 15 or 20
    bool guided = false;  // every cell preset, searched against the guide
    bool hard = false;
    int aim = 0;                     // the win rate (percent) the lab calibrates towards
    std::string player = "average";  // the lab's player model the aim is for
    std::vector<Plant> plants;
    int line = 0;  // in the design file
};

// Relative path (under the asset root) -> file text.
using FileSet = std::map<std::string, std::string>;

// The catalogue, the tile sets and every map of the designs (design i is level i + 1). Errors go
// to `report` (a design no preset search could satisfy, a map the checks refuse).
FileSet makeLevels(const std::vector<Design>& designs, Report& report);

// Writes the files under `root`, creating folders. False when a file cannot be written.
bool writeFiles(const FileSet& files, const std::string& root, Report& report);

// The letters of the grids, for the design file's readers.
bool isBlockLetter(char c);
bool isCandyLetter(char c);

}  // namespace levels
