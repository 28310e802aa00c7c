#pragma once
// The first chapter of levels (1..12): the catalogue, the tile sets and the maps, generated from
// the designs in chapter1.cpp. The tutorial levels get fully preset boards, found by a seeded
// search that keeps only boards on which every demonstrated swap plays as the guide shows it.

#include <map>
#include <string>

#include "report.h"

namespace levels {

// Relative path (under the asset root) -> file text.
using FileSet = std::map<std::string, std::string>;

// Builds all files of the chapter; errors go to `report` (a design no search could satisfy).
FileSet makeChapter1(Report& report);

// Writes the files under `root`, creating folders. False when a file cannot be written.
bool writeFiles(const FileSet& files, const std::string& root, Report& report);

}  // namespace levels
