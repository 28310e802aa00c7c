// The game refuses the level maps the level tool refuses for their grid, layers, holes, column
// segments and portal pairs, naming file, layer and cell: the map the engine loaded and the same
// text read by the board's TMX reader (what brisk-levels reads) meet the one check alike.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "board/map_check.h"
#include "board/tmx_reader.h"
#include "engine/base/log.h"
#include "engine/tiles/tmx_tiled_map.h"
#include "play/map_check.h"

namespace {

const std::string kMapDir = std::string(BRISK_RUNTIME_DIR) + "/share/candy/share/map";

using Grid = std::array<std::array<int, 9>, 9>;  // [ty][x], rows from the top as in the file

struct MapText {
    std::string head = "width=\"9\" height=\"9\" tilewidth=\"70\" tileheight=\"70\"";
    // name, grid, size attribute of the layer
    std::vector<std::tuple<std::string, Grid, std::string>> layers;

    void add(const std::string& name, const Grid& g,
             const std::string& size = "width=\"9\" height=\"9\"") {
        layers.emplace_back(name, g, size);
    }
    std::string xml() const {
        std::string s = "<?xml version=\"1.0\"?>\n<map orientation=\"orthogonal\" " + head +
                        ">\n <tileset firstgid=\"1\" source=\"board.tsx\"/>\n"
                        " <tileset firstgid=\"56\" source=\"portal.tsx\"/>\n";
        for (const auto& [name, g, size] : layers) {
            s += " <layer name=\"" + name + "\" " + size + "><data encoding=\"csv\">\n";
            for (int ty = 0; ty < 9; ++ty)
                for (int x = 0; x < 9; ++x)
                    s += std::to_string(g[ty][x]) + (ty == 8 && x == 8 ? "\n" : ",");
            s += "</data></layer>\n";
        }
        return s + "</map>\n";
    }
};

Grid filled(int gid) {
    Grid g;
    for (auto& row : g) row.fill(gid);
    return g;
}

// Every column one segment: starts on the top row, ends on the bottom one.
Grid columnMarkers() {
    Grid g = filled(0);
    g[0].fill(46);
    g[8].fill(47);
    return g;
}

MapText soundMap() {
    MapText m;
    m.add("title", filled(1));
    m.add("start", columnMarkers());
    return m;
}

class MapCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogSink(
            [this](engine::LogPriority p, const std::string&, const std::string& line) {
                if (p >= engine::LogPriority::Error) errors_.push_back(line);
            });
    }
    void TearDown() override { engine::setLogSink(nullptr); }

    // The map's check result in the game; errors_ holds what it said, and read_ what the check
    // said of the board reader's reading of the same text.
    bool check(const MapText& m) {
        errors_.clear();
        read_ = board::MapReport();
        const std::string text = m.xml();
        std::optional<board::TmxMap> read = board::readTmx(text, "t.tmx", besideMaps, read_);
        if (read) board::checkLevelMap(*read, read_);
        auto map = engine::TMXTiledMap::createWithXML(text, kMapDir + "/t.tmx");
        if (!map) return false;
        return play::checkLevelMap(*map, "t.tmx");
    }
    bool said(const std::string& part) const {
        for (const auto& e : errors_)
            if (e.find(part) != std::string::npos) return true;
        return false;
    }
    static std::optional<std::string> besideMaps(const std::string& name) {
        std::ifstream in(kMapDir + "/" + name, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::vector<std::string> errors_;
    board::MapReport read_;
};

TEST_F(MapCheckTest, ASoundMapPasses) {
    EXPECT_TRUE(check(soundMap())) << (errors_.empty() ? "" : errors_[0]);
    EXPECT_TRUE(errors_.empty());
    EXPECT_TRUE(read_.ok()) << (read_.ok() ? "" : read_.errors()[0]);
}

TEST_F(MapCheckTest, FaultyMapsAreRefusedNamingLayerAndCell) {
    struct Case {
        const char* what;
        std::function<void(MapText&)> change;
        const char* said;
    };
    auto layer = [](MapText& m, const char* name) -> Grid& {
        for (auto& [n, g, size] : m.layers)
            if (n == name) return g;
        m.add(name, filled(0));
        return std::get<1>(m.layers.back());
    };
    const Case cases[] = {
        {"map wider than its layers",
         [](MapText& m) {
             m.head = "width=\"10\" height=\"9\" tilewidth=\"70\" tileheight=\"70\"";
         },
         "t.tmx: the map is 10x9 tiles, must be 9x9"},
        {"huge tiles",
         [](MapText& m) {
             m.head = "width=\"9\" height=\"9\" tilewidth=\"1000000000\" tileheight=\"70\"";
         },
         "t.tmx: tiles are 1000000000x70 pixels, must be 70x70"},
        {"second title layer", [](MapText& m) { m.add("title", filled(1)); },
         "a second layer named 'title'"},
        {"ice on a hole",
         [&](MapText& m) {
             layer(m, "title")[4][3] = 0;
             layer(m, "ice")[4][3] = 3;
         },
         "t.tmx: layer 'ice': cell (3,4): the tile lies outside the board"},
        {"blocker on a hole",
         [&](MapText& m) {
             layer(m, "title")[2][5] = 0;
             layer(m, "block")[2][5] = 2;
         },
         "t.tmx: layer 'block': cell (5,6): the tile lies outside the board"},
        {"preset on a hole",
         [&](MapText& m) {
             layer(m, "title")[8][0] = 0;
             layer(m, "candy")[8][0] = 17;
         },
         "t.tmx: layer 'candy': cell (0,0): the tile lies outside the board"},
        {"cells in no segment", [&](MapText& m) { layer(m, "start")[8][6] = 0; },
         "t.tmx: layer 'start': cell (6,0) lies in no column segment"},
        {"half a portal pair", [&](MapText& m) { layer(m, "trans")[3][2] = 58; },
         "t.tmx: layer 'trans': portal pair 0 has an entrance but no exit"},
        {"second portal exit",
         [&](MapText& m) {
             Grid& t = layer(m, "trans");
             t[3][2] = 58;
             t[6][2] = 59;
             t[7][4] = 59;
         },
         "t.tmx: layer 'trans': cell (4,1): portal pair 0 has a second exit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapText m = soundMap();
        c.change(m);
        EXPECT_FALSE(check(m));
        EXPECT_TRUE(said(c.said)) << (errors_.empty() ? "(nothing said)" : errors_[0]);
        EXPECT_TRUE(read_.hasError(c.said)) << (read_.ok() ? "(nothing said)" : read_.errors()[0]);
    }
}

TEST_F(MapCheckTest, EveryShippedLevelPasses) {
    int maps = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kMapDir)) {
        if (entry.path().extension() != ".tmx") continue;
        ++maps;
        errors_.clear();
        auto map = engine::TMXTiledMap::create(entry.path().string());
        ASSERT_TRUE(map) << entry.path();
        EXPECT_TRUE(play::checkLevelMap(*map, entry.path().filename().string()))
            << (errors_.empty() ? "" : errors_[0]);
        board::MapReport report;
        std::optional<std::string> text = besideMaps(entry.path().filename().string());
        ASSERT_TRUE(text) << entry.path();
        std::optional<board::TmxMap> read =
            board::readTmx(*text, entry.path().filename().string(), besideMaps, report);
        EXPECT_TRUE(read && board::checkLevelMap(*read, report) && report.ok())
            << entry.path() << (report.ok() ? "" : ": " + report.errors()[0]);
    }
    EXPECT_GE(maps, 270);
}

}  // namespace
