// Tile sets (TSX) as a map names them: the input is written as the map's external tile set.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/io/file_utils.h"
#include "engine/tiles/tmx_tiled_map.h"
#include "fuzz_support.h"

namespace {
const char* kMap =
    "<?xml version=\"1.0\"?>\n<map orientation=\"orthogonal\" width=\"3\" height=\"2\" "
    "tilewidth=\"70\" "
    "tileheight=\"70\">\n <tileset firstgid=\"1\" source=\"fuzz.tsx\"/>\n <layer name=\"a\" "
    "width=\"3\" "
    "height=\"2\"><data encoding=\"csv\">1,2,3,\n4,0,2147483647</data></layer>\n</map>\n";
}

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
    return 0;
}
