#pragma once
// Checks a level tree (the authored assets/ folder or a runtime tree): the catalogue, and every
// map the catalogue names, with the tile sets they use.

#include <string>

#include "catalogue.h"
#include "report.h"
#include "tmx_reader.h"

namespace levels {

inline constexpr const char* kCataloguePath = "share/candy/share/stage.xml";
inline constexpr const char* kMapFolder = "share/candy/share/map";

// All the checks of one level's map text; `readFile` reads files beside the map.
void validateMap(int level, const LevelInfo& info, const std::string& tmxText,
                 const std::string& file, const FileReader& readFile, Report& report);

// The level's starting board and its guide played out, as text.
std::string describeLevel(const std::string& root, int level, Report& report);

// Validates the tree under `root`. Returns report.ok().
bool validateTree(const std::string& root, Report& report);

}  // namespace levels
