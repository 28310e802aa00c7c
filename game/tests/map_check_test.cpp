// The game reads its level maps with the board's TMX reader (what brisk-levels reads) and refuses
// the maps the level tool refuses for their grid, layers, holes, column segments and portal
// pairs, naming file, layer and cell; it takes every layer encoding Tiled saves, and draws the
// tile layers from that one reading.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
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
#include "play/drawn_level_map.h"
#include "play/level_map.h"

namespace {

// Small TMX maps are built as text from grids, or taken from the shipped folder, and each text is
// read twice: by board::readTmx with checkLevelMap, and by play::readLevelMap as the game does.
// MapCheckTest::check() runs both and keeps their outcomes, so a test can demand that both name
// the same fault. A test therefore calls check() first and then looks at the log lines, the report
// or the map, which describe the latest check. The shipped levels also go on from the map read to
// the drawn one.
const std::string kMapDir = std::string(BRISK_RUNTIME_DIR) + "/share/candy/share/map";

using Grid = std::array<std::array<int, 9>, 9>;  // [ty][x], rows from the top as in the file

// Source of a test map's XML. The attributes in head and each layer's size are plain text,
// independent of the grids, so a case can state sizes that do not fit the data.
struct MapText {
    std::string head = "width=\"9\" height=\"9\" tilewidth=\"70\" tileheight=\"70\"";
    // name, grid, size attribute of the layer
    std::vector<std::tuple<std::string, Grid, std::string>> layers;

    // Appends even when the name is taken; the case with a second title layer relies on it.
    void add(const std::string& name, const Grid& g,
             const std::string& size = "width=\"9\" height=\"9\"") {
        layers.emplace_back(name, g, size);
    }
    // Writes rows top first, with a comma after each number but the last. The tile sets start at
    // GIDs 1 and 56, so the markers 46 and 47 fall in the first set and the portal tiles 58 and 59
    // in the second.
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

// The valid base that the tests break one thing at a time: a board without holes, each column a
// single segment from top to bottom.
MapText soundMap() {
    MapText m;
    m.add("title", filled(1));
    m.add("start", columnMarkers());
    return m;
}

class MapCheckTest : public ::testing::Test {
protected:
    // The sink captures this fixture, so TearDown must remove it before the fixture is gone.
    void SetUp() override {
        engine::setLogSink(
            [this](engine::LogPriority p, const std::string&, const std::string& line) {
                if (p >= engine::LogPriority::Error) errors_.push_back(line);
            });
    }
    void TearDown() override { engine::setLogSink(nullptr); }

    // The map's check result in the game; errors_ holds what it logged, and read_ what the
    // board's reader and check report of the same text to the level tool.
    bool check(const MapText& m) { return check(m.xml()); }
    // Clears the previous outcome first, so that a fault seen afterwards belongs to this text. The
    // level rules run only if the reader produced a map. The return value is the game's verdict
    // alone; the level tool's is in read_.
    bool check(const std::string& text) {
        errors_.clear();
        read_ = board::MapReport();
        std::optional<board::TmxMap> read = board::readTmx(text, "t.tmx", besideMaps, read_);
        if (read) board::checkLevelMap(*read, read_);
        read_map_ = play::readLevelMap(text, "t.tmx", besideMaps);
        return read_map_.has_value();
    }
    bool said(const std::string& part) const {
        for (const auto& e : errors_)
            if (e.find(part) != std::string::npos) return true;
        return false;
    }
    // Loads a file by its name within the shipped map folder, and gives nullopt if it cannot be
    // opened. The readers get it as their way to the tile sets a map refers to, so generated maps
    // use the shipped ones.
    static std::optional<std::string> besideMaps(const std::string& name) {
        std::ifstream in(kMapDir + "/" + name, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::vector<std::string> errors_;
    board::MapReport read_;
    // The map as the game read it, empty after a refusal. Each check() replaces it, so what must
    // outlive the next check has to be copied.
    std::optional<board::TmxMap> read_map_;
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
    // Gives the named layer's grid, first adding an empty layer if there is none. The reference
    // points into the layers vector and a later addition may move its elements, so it must not be
    // kept across a call that adds a layer.
    auto layer = [](MapText& m, const char* name) -> Grid& {
        for (auto& [n, g, size] : m.layers)
            if (n == name) return g;
        m.add(name, filled(0));
        return std::get<1>(m.layers.back());
    };
    // Grids count rows from the top, the messages from the bottom: a blocker at [2][5] is reported
    // as cell (5,6), because 8 - 2 = 6. GID 0 in the title layer makes a hole, and a tile of
    // another layer on it is refused. Clearing the end marker at [8][6] leaves column 6 without a
    // closed segment, reported from its bottom cell (6,0).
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
             // One entrance and two exits of pair 0. The exit in row 6 is met first, so the one in
             // row 7 is the second, named as (4,1) since 8 - 7 = 1.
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
        // The level tool's report must hold the same words as the game's log.
        EXPECT_TRUE(read_.hasError(c.said)) << (read_.ok() ? "(nothing said)" : read_.errors()[0]);
    }
}

// Each shipped level is read and drawn: the drawn layers hold the read GIDs, over tile sets
// whose pictures are found.
TEST_F(MapCheckTest, EveryShippedLevelPassesAndIsDrawnFromItsReading) {
    int maps = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kMapDir)) {
        if (entry.path().extension() != ".tmx") continue;
        ++maps;
        const std::string name = entry.path().filename().string();
        std::optional<std::string> text = besideMaps(name);
        ASSERT_TRUE(text) << entry.path();
        // An assertion, not an expectation, because the map read is dereferenced below.
        ASSERT_TRUE(check(*text)) << name << ": " << (errors_.empty() ? "" : errors_[0]);
        EXPECT_TRUE(read_.ok()) << name << (read_.ok() ? "" : ": " + read_.errors()[0]);
        auto drawn = play::drawnLevelMap(*read_map_, entry.path().string());
        ASSERT_TRUE(drawn) << name;
        // Equal counts are required before the loop indexes the drawn layers by the read ones.
        ASSERT_EQ(drawn->getLayers().size(), read_map_->layers.size()) << name;
        for (size_t i = 0; i < read_map_->layers.size(); ++i) {
            EXPECT_EQ(drawn->getLayers()[i]->getLayerName(), read_map_->layers[i].name);
            EXPECT_EQ(drawn->getLayers()[i]->getTiles(), read_map_->layers[i].gids) << name;
            EXPECT_EQ(drawn->getLayers()[i]->isVisible(), read_map_->layers[i].visible);
        }
        for (const auto& set : drawn->getTilesets())
            EXPECT_NE(set->getTexture(), nullptr) << name << ": " << set->getImageSource();
        // A tile is 70 pixels in the file but 35 units wide when drawn, so nine columns measure
        // 315.
        EXPECT_EQ(drawn->getContentSize().width, 9 * 35.0f);
    }
    // Guards against an empty or incomplete folder, with which the loop would pass having checked
    // little or nothing.
    EXPECT_GE(maps, 270);
}

// Layer data as Tiled writes it: little-endian GIDs, base64, optionally zlib or gzip.
std::string gidBytes(const Grid& g) {
    // Four bytes a tile, lowest first: 46 becomes 2E 00 00 00, and the 81 tiles make 324 bytes.
    std::string bytes;
    for (const auto& row : g)
        for (int gid : row)
            for (int k = 0; k < 4; ++k) bytes += char((uint32_t(gid) >> (8 * k)) & 0xFF);
    return bytes;
}

// Packs the input in one call. In zlib's window setting 15 asks for a zlib wrapper, and adding 16
// makes it gzip. The buffer is sized by deflateBound plus some spare, because a single deflate
// with Z_FINISH returns Z_STREAM_END only if the whole output fits.
std::string deflated(const std::string& in, bool gzipHeader) {
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, gzipHeader ? 31 : 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&zs, uLong(in.size())) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = uInt(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Takes three bytes as 24 bits and writes them as four 6-bit characters. With n bytes left, n + 1
// characters carry data and '=' fills the rest: the single byte 2E gives "Lg==".
std::string base64(const std::string& in) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        const size_t n = std::min<size_t>(3, in.size() - i);
        uint32_t v = 0;
        for (size_t j = 0; j < 3; ++j) v = v << 8 | (j < n ? uint8_t(in[i + j]) : 0u);
        for (size_t j = 0; j < 4; ++j) out += j <= n ? k[(v >> (18 - 6 * j)) & 63] : '=';
    }
    return out;
}

std::string repeated(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

// The sound map with its 'start' layer's <data> replaced.
std::string withStartData(const std::string& data) {
    // Searches from the start layer's opening tag, so the title layer's data stays CSV. The 7 is
    // the length of "</data>", which is replaced along with the rest.
    std::string text = soundMap().xml();
    const std::string from = "<layer name=\"start\" width=\"9\" height=\"9\">";
    size_t begin = text.find("<data", text.find(from));
    size_t end = text.find("</data>", begin) + 7;
    return text.replace(begin, end - begin, data);
}

TEST_F(MapCheckTest, EveryLayerEncodingIsReadAlike) {
    const std::string bytes = gidBytes(columnMarkers());
    std::string tiles;
    // Empty cells are written as a tile without a gid, which must read as 0.
    for (const auto& row : columnMarkers())
        for (int gid : row)
            tiles += gid ? "<tile gid=\"" + std::to_string(gid) + "\"/>" : "<tile/>";
    const struct {
        const char* what;
        std::string data;
    } cases[] = {
        {"base64", "<data encoding=\"base64\">\n   " + base64(bytes) + "\n  </data>"},
        {"zlib", "<data encoding=\"base64\" compression=\"zlib\">" +
                     base64(deflated(bytes, false)) + "</data>"},
        {"gzip", "<data encoding=\"base64\" compression=\"gzip\">" + base64(deflated(bytes, true)) +
                     "</data>"},
        {"xml tiles", "<data>" + tiles + "</data>"},
    };
    // The CSV reading is the reference the other encodings are compared with.
    ASSERT_TRUE(check(soundMap()));
    const std::vector<uint32_t> csv = read_map_->layer("start")->gids;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(check(withStartData(c.data))) << (errors_.empty() ? "" : errors_[0]);
        EXPECT_EQ(read_map_->layer("start")->gids, csv);
    }
}

// Layer data that is damaged, of a kind not read, or inflates past the 81 tiles a layer holds
// (a small stream that would unpack to megabytes) is refused naming the layer.
TEST_F(MapCheckTest, DamagedOrOversizedLayerDataIsRefused) {
    const std::string bytes = gidBytes(columnMarkers());
    const std::string zlibbed = base64(deflated(bytes, false));
    // Each case spoils just the start layer. 320 bytes are 80 tiles, one too few. The bomb packs 4
    // MiB of zeros, which would be 1048576 tiles. The zstd case carries a zlib stream, so the
    // refusal comes from the compression's name. Of 90 XML tiles the message counts 82: counting
    // ends at the first one past 81.
    const struct {
        const char* what;
        std::string data;
        const char* said;
    } cases[] = {
        {"not base64", "<data encoding=\"base64\">AAAA*AAA</data>", "layer 'start': bad base64"},
        {"short", "<data encoding=\"base64\">" + base64(bytes.substr(0, 320)) + "</data>",
         "layer 'start': 80 tiles, expected 81"},
        {"truncated zlib",
         "<data encoding=\"base64\" compression=\"zlib\">" +
             base64(deflated(bytes, false).substr(0, 10)) + "</data>",
         "layer 'start': bad zlib data"},
        {"zlib bomb",
         "<data encoding=\"base64\" compression=\"zlib\">" +
             base64(deflated(std::string(4 << 20, '\0'), false)) + "</data>",
         "tiles, expected 81"},
        {"zstd", "<data encoding=\"base64\" compression=\"zstd\">" + zlibbed + "</data>",
         "compression 'zstd' is not supported"},
        {"unknown encoding", "<data encoding=\"hex\">00</data>", "layer 'start' is not CSV"},
        {"too many xml tiles", "<data>" + repeated("<tile gid=\"1\"/>", 90) + "</data>",
         "layer 'start' holds 82 tiles, needs 81"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(check(withStartData(c.data)));
        EXPECT_TRUE(said(c.said)) << (errors_.empty() ? "(nothing said)" : errors_[0]);
        EXPECT_TRUE(read_.hasError(c.said)) << (read_.ok() ? "(nothing said)" : read_.errors()[0]);
    }
}

}  // namespace
