/*
 * Checks level maps against the catalogue and shows single levels, adding the problems found to
 * the caller's report. validateTree reads the catalogue and passes the map of each valid entry to
 * validateMap, which parses it, builds the board and runs the board and guide checks.
 * describeLevel takes the same path for one level, but ends in the guide playback instead of those
 * checks. Each stage needs the result of the one before, so a stage that yields nothing ends the
 * work on that map.
 */
#include "validator.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "board.h"
#include "file_text.h"
#include "guide.h"
#include "level_tiles.h"

namespace levels {
namespace {

// Compares declared numbers only; the picture itself is not opened.
void checkTilesetPicture(const Tileset& set, Report& report) {
    if (set.tileWidth != kTilePixels || set.tileHeight != kTilePixels) {
        report.error("%s: tiles are %dx%d pixels, must be 70x70", set.source.c_str(), set.tileWidth,
                     set.tileHeight);
    }
    // Leaving here also keeps a column count of zero out of the division below.
    if (set.columns <= 0 || set.image.empty()) {
        report.error("%s: needs an <image> and a column count", set.source.c_str());
        return;
    }
    // Counts up to INT_MAX: the grid is worked out in 64 bits.
    int64_t rows = (int64_t(set.tileCount) + set.columns - 1) / set.columns;
    // For example, 20 tiles in 10 columns make 2 rows, so the picture must be declared 700x140.
    int64_t width = int64_t(set.columns) * kTilePixels, height = rows * kTilePixels;
    if (set.imageWidth != width || set.imageHeight != height) {
        report.error("%s: image '%s' is declared %dx%d, the grid needs %lldx%lld",
                     set.source.c_str(), set.image.c_str(), set.imageWidth, set.imageHeight,
                     static_cast<long long>(width), static_cast<long long>(height));
    }
}

}  // namespace

void validateMap(int level, const LevelInfo& info, const std::string& tmxText,
                 const std::string& file, const FileReader& readFile, Report& report) {
    std::optional<TmxMap> map = readTmx(tmxText, file, readFile, report);
    if (!map) return;
    for (const Tileset& set : map->tilesets) {
        if (!set.source.empty()) checkTilesetPicture(set, report);
    }
    std::optional<Board> board = buildBoard(*map, info, report);
    if (!board) return;
    checkColumnSegments(*board, file, report);
    checkStartingLines(*board, info, file, report);
    int cells = 0;
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) cells += board->at(x, y).exists;
    // A full board has 81 cells; 30 is the smallest count that passes.
    if (cells < 30)
        report.error("%s: only %d board cells; a board needs room to play", file.c_str(), cells);
    auto guided = guidedLevels();
    if (std::find(guided.begin(), guided.end(), level) != guided.end())
        checkGuide(*board, level, file, report);
}

bool validateTree(const std::string& root, Report& report) {
    std::string cataloguePath = root + "/" + kCataloguePath;
    std::optional<std::string> text = readWhole(cataloguePath);
    if (!text) {
        report.error("%s: cannot be read", cataloguePath.c_str());
        return false;
    }
    auto catalogue = readCatalogue(*text, kCataloguePath, report);
    if (!catalogue) return false;
    std::string folder = root + "/" + kMapFolder;
    // Resolves the file names a map mentions against the map folder. It holds the folder by
    // reference, so it must not outlive this call.
    FileReader readBeside = [&](const std::string& name) { return readWhole(folder + "/" + name); };
    // The index is the level number, so entry 0 is never a level and the loop starts at 1.
    for (size_t n = 1; n < catalogue->size(); ++n) {
        const LevelInfo& info = (*catalogue)[n];
        if (!info.valid) continue;
        std::string name = "m" + std::to_string(n) + ".tmx";
        std::optional<std::string> tmx = readWhole(folder + "/" + name);
        if (!tmx) {
            report.error("%s/%s: missing (level %zu is in the catalogue)", kMapFolder, name.c_str(),
                         n);
            // A missing map costs one error and the remaining levels are still checked.
            continue;
        }
        validateMap(int(n), info, *tmx, name, readBeside, report);
    }
    // Covers everything in the report, including errors that were there before the call.
    return report.ok();
}

}  // namespace levels

namespace levels {

std::string describeLevel(const std::string& root, int level, Report& report) {
    auto text = readWhole(root + "/" + kCataloguePath);
    // An unreadable catalogue becomes an empty optional and ends in the same error as an unknown
    // level.
    auto catalogue = text ? readCatalogue(*text, kCataloguePath, report) : std::nullopt;
    // Level 0 is refused although the catalogue has an entry at that index. Passing this test is
    // what makes the lookup by level below stay in range.
    if (!catalogue || level < 1 || size_t(level) >= catalogue->size()) {
        report.error("level %d is not in the catalogue under %s", level, root.c_str());
        return "";
    }
    std::string folder = root + "/" + kMapFolder;
    std::string name = "m" + std::to_string(level) + ".tmx";
    auto tmx = readWhole(folder + "/" + name);
    if (!tmx) {
        report.error("%s: missing", name.c_str());
        return "";
    }
    auto map = readTmx(
        *tmx, name, [&](const std::string& n) { return readWhole(folder + "/" + n); }, report);
    auto board = map ? buildBoard(*map, (*catalogue)[size_t(level)], report) : std::nullopt;
    if (!board) return "";
    return guidePlayback(*board, level);
}

}  // namespace levels
