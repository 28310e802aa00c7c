#pragma once
// The level catalogue "share/candy/share/stage.xml" as the level checks see it: the same reading
// rules as the game (every child element of the root is a level, fields found by name, numbers
// read like atoi, lists split at commas), plus the design rules a shipped level must keep.

#include <optional>
#include <string>
#include <vector>

#include "report.h"

namespace levels {

struct LevelInfo {
    int stageid = 0, move = 0, onestar = 0, twostar = 0, threestar = 0, passtype = 0;
    int fruit[2] = {0, 0};
    int candynum = 0;
    int targetCount = 0;
    int targetCode[4] = {0, 0, 0, 0};
    int targetAmount[4] = {0, 0, 0, 0};
    int line = 0;
    bool valid = false;
};

// Parses and checks catalogue text; entry i is level i (entry 0 stands before level 1).
// nullopt when the document cannot be read at all.
std::optional<std::vector<LevelInfo>> readCatalogue(const std::string& text,
                                                    const std::string& file, Report& report);

}  // namespace levels
