// Level maps (TMX) with the shipped tile sets beside them, then the game's own check of a map.
#include <cstdlib>

#include "play/map_check.h"
#include "engine/tiles/tmx_tiled_map.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpEngineOnce();
    // The maps' folder, so "board.tsx" and "portal.tsx" resolve as in the game.
    static const std::string folder = std::getenv("BRISK_FUZZ_MAPS") ? std::getenv("BRISK_FUZZ_MAPS") : ".";
    auto map = engine::TMXTiledMap::createWithXML(fuzz::text(data, size), folder + "/fuzz.tmx");
    if (map) play::checkLevelMap(*map, "fuzz.tmx");
    return 0;
}
