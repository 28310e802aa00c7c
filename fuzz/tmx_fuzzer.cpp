// Level maps (TMX) with the shipped tile sets beside them, then the game's own check of a map;
// and the same text through the board's TMX reader and check (what brisk-levels runs).
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "board/map_check.h"
#include "board/tmx_reader.h"
#include "engine/tiles/tmx_tiled_map.h"
#include "fuzz_support.h"
#include "play/map_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpEngineOnce();
    // The maps' folder, so "board.tsx" and "portal.tsx" resolve as in the game.
    static const std::string folder =
        std::getenv("BRISK_FUZZ_MAPS") ? std::getenv("BRISK_FUZZ_MAPS") : ".";
    const std::string text = fuzz::text(data, size);
    auto map = engine::TMXTiledMap::createWithXML(text, folder + "/fuzz.tmx");
    if (map) play::checkLevelMap(*map, "fuzz.tmx");
    board::MapReport report;
    auto beside = [](const std::string& name) -> std::optional<std::string> {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    };
    if (auto read = board::readTmx(text, "fuzz.tmx", beside, report))
        board::checkLevelMap(*read, report);
    return 0;
}
