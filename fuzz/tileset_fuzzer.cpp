// Tile sets (TSX) as a map names them: the input is written as the map's external tile set, read
// by the engine's tile map reader and by the board's (the game's level maps).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/io/file_utils.h"
#include "engine/tiles/tmx_tiled_map.h"
#include "fuzz_support.h"
#include "play/level_map.h"

namespace {
const char* kMap =
    "<?xml version=\"1.0\"?>\n<map orientation=\"orthogonal\" width=\"3\" height=\"2\" "
    "tilewidth=\"70\" "
    "tileheight=\"70\">\n <tileset firstgid=\"1\" source=\"fuzz.tsx\"/>\n <layer name=\"a\" "
    "width=\"3\" "
    "height=\"2\"><data encoding=\"csv\">1,2,3,\n4,0,2147483647</data></layer>\n</map>\n";

// A level map of the board's size over the same tile set.
std::string levelMap() {
    std::string gids;
    for (int i = 0; i < 81; ++i) gids += std::to_string(i % 5) + (i < 80 ? "," : "");
    std::string s =
        "<?xml version=\"1.0\"?>\n<map orientation=\"orthogonal\" width=\"9\" height=\"9\" "
        "tilewidth=\"70\" tileheight=\"70\">\n <tileset firstgid=\"1\" source=\"fuzz.tsx\"/>\n";
    for (const char* name : {"title", "start", "candy"})
        s += std::string(" <layer name=\"") + name +
             "\" width=\"9\" height=\"9\"><data encoding=\"csv\">" + gids + "</data></layer>\n";
    return s + "</map>\n";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpEngineOnce();
    static const std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("brisk-fuzz-tsx-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    std::ofstream(dir + "/fuzz.tsx", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    engine::FileUtils::getInstance().purgeCachedEntries();
    engine::TMXTiledMap::createWithXML(kMap, dir + "/fuzz.tmx");
    static const std::string level = levelMap();
    const std::string tsx = fuzz::text(data, size);
    play::readLevelMap(level, "fuzz.tmx", [&](const std::string&) { return std::optional(tsx); });
    return 0;
}
