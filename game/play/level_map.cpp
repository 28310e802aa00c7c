/*
 * Turns a level's map file into a checked map, or into nothing plus logged errors. The file is
 * looked up through the search paths and read whole, and its text goes to the board's reader with
 * a callback for the files it names. Reading and checking fill one report, and that report alone
 * decides whether the map is handed on.
 */
#include "play/level_map.h"

#include <filesystem>

#include "board/map_check.h"
#include "board/map_report.h"
#include "engine/base/log.h"
#include "engine/io/file_utils.h"

namespace play {
namespace {

constexpr const char* kTag = "Map";

}  // namespace

std::string levelMapPath(const std::string& file) {
    std::string path = engine::FileUtils::getInstance().fullPathForFilename(file);
    if (path.empty()) return path;
    // Absolute, as the tile sets and pictures beside it are looked up from it.
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // When no absolute form can be made, the path as found is still returned, so "" keeps meaning
    // only that the file was not found.
    return ec ? path : absolute.lexically_normal().string();
}

std::optional<board::TmxMap> readLevelMap(const std::string& text, const std::string& file,
                                          const board::MapFileReader& readFile) {
    board::MapReport report;
    std::optional<board::TmxMap> map = board::readTmx(text, file, readFile, report);
    if (map) board::checkLevelMap(*map, report);
    for (const std::string& error : report.errors())
        ELOGE(kTag, "%s; level refused", error.c_str());
    // A map may have been read and still have broken a rule, so the report is asked, not the
    // optional.
    if (!report.ok()) return std::nullopt;
    return map;
}

std::optional<board::TmxMap> readLevelMapFile(const std::string& file) {
    const engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string path = levelMapPath(file);
    if (path.empty()) {
        ELOGE(kTag, "%s: file not found", file.c_str());
        return std::nullopt;
    }
    const std::string text = files.getStringFromFile(path);
    if (text.empty()) {
        ELOGE(kTag, "%s: file is empty or unreadable", file.c_str());
        return std::nullopt;
    }
    auto beside = [&](const std::string& name) -> std::optional<std::string> {
        std::string found = files.fullPathFromRelativeFile(name, path);
        if (found.empty()) return std::nullopt;
        std::string content = files.getStringFromFile(found);
        // An empty file counts as missing, as the map's own text does above.
        if (content.empty()) return std::nullopt;
        return content;
    };
    return readLevelMap(text, file, beside);
}

}  // namespace play
