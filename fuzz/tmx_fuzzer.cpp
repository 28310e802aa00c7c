// Level maps (TMX) with the shipped tile sets beside them, read and checked as the game reads them
// (the board's reader, the one brisk-levels runs too) and drawn from that reading; and the same
// text through the engine's tile map reader, which UI files use.
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/tiles/tmx_tiled_map.h"
#include "fuzz_support.h"
#include "play/drawn_level_map.h"
#include "play/level_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpEngineOnce();
    // The maps' folder, so "board.tsx" and "portal.tsx" resolve as in the game.
    static const std::string folder =
        std::getenv("BRISK_FUZZ_MAPS") ? std::getenv("BRISK_FUZZ_MAPS") : ".";
    const std::string text = fuzz::text(data, size);
    auto beside = [](const std::string& name) -> std::optional<std::string> {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    };
    if (auto read = play::readLevelMap(text, "fuzz.tmx", beside))
        play::drawnLevelMap(*read, folder + "/fuzz.tmx");
    engine::TMXTiledMap::createWithXML(text, folder + "/fuzz.tmx");
    return 0;
}
