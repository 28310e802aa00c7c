/*
 * Checks tile maps from reading to drawing: a map made from a fixture file or from XML text is
 * asked for its layers, tile sets and properties, edited in place, and visited into a draw list
 * whose quads are compared with hand-worked corners and texture coordinates. Encodings are
 * compared with the CSV map as reference, and the layer decoder is also called directly on short
 * strings. Failures are judged by the error lines that LogCapture gathers, so a capture has to be
 * alive before the map is created. The log sink is shared by the whole process, while each test
 * builds its own maps.
 */
#include "engine/tiles/tmx_tiled_map.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/log.h"
#include "engine/io/file_utils.h"
#include "engine/io/tmx_layer_data.h"
#include "engine/render/draw_list.h"

using engine::kTMXFlippedDiagonally;
using engine::kTMXFlippedHorizontally;
using engine::kTMXFlippedVertically;
using engine::RefPtr;
using engine::Size;
using engine::TMXLayer;
using engine::TMXTiledMap;
using engine::Vec2;

namespace {

// The maps are written by fixtures/tmx/make_fixtures.py: 4 x 3 tiles of 16 pixels, tile set
// "terrain" (GIDs 1..8, embedded, margin 1, spacing 2) and "pieces" (GIDs 9..12, pieces.tsx).
const std::string kFixtures =
    std::filesystem::path(__FILE__).parent_path().string() + "/fixtures/tmx/";

// The sink holds a pointer to this object, so the object must stay where it was built until its
// destructor removes the sink. Keep one alive at a time: a second would take over the sink, and
// its end would leave the first one deaf.
struct LogCapture {
    LogCapture() {
        engine::setLogSink(
            [this](engine::LogPriority p, const std::string& tag, const std::string& line) {
                // Other priorities are dropped, so the tests that count lines count errors only.
                // The tag goes in front because a later test checks that a line starts with "TMX:
                // ".
                if (p == engine::LogPriority::Error) errors.push_back(tag + ": " + line);
            });
    }
    ~LogCapture() { engine::setLogSink({}); }
    std::string all() const {
        std::string out;
        for (const auto& e : errors) out += e + "\n";
        return out;
    }
    std::vector<std::string> errors;
};

// Every GID of a layer, rows from the top, flags masked.
std::vector<uint32_t> gidsOf(const TMXLayer& layer) {
    // The result is row-major: tile (x, y) lands at index y * width + x. In a layer 4 wide, tile
    // (2, 1) is index 6, which is how the expected lists below are to be read.
    std::vector<uint32_t> out;
    for (int y = 0; y < layer.getLayerSize().height; ++y) {
        for (int x = 0; x < layer.getLayerSize().width; ++x) {
            out.push_back(layer.getTileGIDAt(Vec2(static_cast<float>(x), static_cast<float>(y))));
        }
    }
    return out;
}

// The parameter is a map's file name, joined to the fixture folder, so one set of expectations has
// to hold for differently encoded maps.
class TMXMapTest : public ::testing::TestWithParam<const char*> {};

TEST_P(TMXMapTest, ReadsLayersTilesetsAndProperties) {
    LogCapture log;
    RefPtr<TMXTiledMap> map = TMXTiledMap::create(kFixtures + GetParam());
    ASSERT_TRUE(map) << log.all();
    EXPECT_TRUE(log.errors.empty()) << log.all();

    EXPECT_EQ(map->getMapSize(), Size(4, 3));
    EXPECT_EQ(map->getTileSizeInPixels(), Size(16, 16));
    EXPECT_EQ(map->getTileSize(), Size(8, 8));  // pictures are at twice the point size
    // 4 tiles of 8 points across and 3 down give 32 x 24.
    EXPECT_EQ(map->getContentSize(), Size(32, 24));
    EXPECT_EQ(map->getProperty("goal"), "ice");
    EXPECT_EQ(map->getProperties().at("moves").asInt(), 20);

    ASSERT_EQ(map->getTilesets().size(), 2u);
    const engine::TMXTileset& terrain = *map->getTilesets()[0];
    const engine::TMXTileset& pieces = *map->getTilesets()[1];
    EXPECT_EQ(terrain.getName(), "terrain");
    EXPECT_EQ(terrain.getFirstGid(), 1u);
    EXPECT_EQ(terrain.getMargin(), 1);
    EXPECT_EQ(terrain.getSpacing(), 2);
    EXPECT_EQ(terrain.getColumns(), 4);
    // Four columns and two rows with a margin on both sides and spacing between tiles: 1 + 4 * 16
    // + 3 * 2 + 1 = 72 wide, 1 + 2 * 16 + 2 + 1 = 36 high.
    EXPECT_EQ(terrain.getImageSizeInPixels(), Size(72, 36));
    EXPECT_EQ(pieces.getName(), "pieces");
    EXPECT_EQ(pieces.getFirstGid(), 9u);
    EXPECT_EQ(pieces.getTileCount(), 4);
    // Looks for the name within the result, so a folder in front of it does not matter.
    EXPECT_NE(pieces.getSourceFile().find("pieces.tsx"), std::string::npos);

    TMXLayer* title = map->getLayer("title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getLayerSize(), Size(4, 3));
    // Row 1 holds a horizontally flipped 7, row 2 a diagonally + vertically flipped 4.
    EXPECT_EQ(gidsOf(*title), (std::vector<uint32_t>{1, 2, 3, 0, 5, 6, 7, 8, 0, 0, 3, 4}));
    uint32_t flags = 0;
    // The flip bits come back through the second argument and the return value is the bare GID, so
    // the same cell reads as 7 here and in the list above.
    EXPECT_EQ(title->getTileGIDAt(Vec2(2, 1), &flags), 7u);
    EXPECT_EQ(flags, kTMXFlippedHorizontally);
    EXPECT_EQ(title->getTileGIDAt(Vec2(3, 2), &flags), 4u);
    EXPECT_EQ(flags, kTMXFlippedDiagonally | kTMXFlippedVertically);
    // Columns run from 0 to 3, so 4 is the first one outside. A place off the layer reads as 0,
    // the same as an empty cell.
    EXPECT_EQ(title->getTileGIDAt(Vec2(4, 0)), 0u) << "off the layer";
    EXPECT_EQ(title->getTileGIDAt(Vec2(0, -1)), 0u) << "off the layer";
    EXPECT_EQ(title->getTileSet(), map->getTilesets()[0].get());

    TMXLayer* candy = map->getLayer("candy");
    ASSERT_NE(candy, nullptr);
    // GIDs are numbered across the whole map: 10 is local tile 1 of the set that starts at 9.
    EXPECT_EQ(candy->getTileGIDAt(Vec2(1, 0)), 10u);
    EXPECT_EQ(candy->getTileGIDAt(Vec2(0, 1)), 9u);
    EXPECT_EQ(candy->getTileGIDAt(Vec2(3, 2)), 12u);
    EXPECT_EQ(candy->getTileSet(), map->getTilesets()[1].get());
    EXPECT_EQ(candy->getTileSet()->getFirstGid(), 9u);
    EXPECT_EQ(candy->getProperties().at("kind").asString(), "pieces");

    // Properties by GID: local ids offset by each set's first GID; flags do not matter.
    EXPECT_EQ(map->getPropertiesForGID(10).at("color").asInt(), 3);
    EXPECT_EQ(map->getPropertiesForGID(10).at("label").asString(), "red");
    EXPECT_FLOAT_EQ(map->getPropertiesForGID(10).at("weight").asFloat(), 0.5f);
    EXPECT_EQ(map->getPropertiesForGID(6).at("color").asInt(), 4);
    EXPECT_EQ(map->getPropertiesForGID(6).count("t"), 1u);
    EXPECT_EQ(map->getPropertiesForGID(3 | kTMXFlippedHorizontally).at("start").asString(), "true");
    // GID 9 is a real tile without properties and 0 is an empty cell; both answer with an empty
    // set of properties.
    EXPECT_TRUE(map->getPropertiesForGID(9).empty());
    EXPECT_TRUE(map->getPropertiesForGID(0).empty());
    EXPECT_TRUE(map->getPropertiesForGID(13).empty()) << "beyond the last set";

    // Hidden layers are read but not drawn.
    TMXLayer* start = map->getLayer("start");
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->isVisible());
    EXPECT_FLOAT_EQ(start->getLayerOpacity(), 0.5f);
    // Half of 255 is 127.5, which is rounded up to 128.
    EXPECT_EQ(start->getOpacity(), 128);
    EXPECT_EQ(map->getPropertiesForGID(start->getTileGIDAt(Vec2(0, 0))).count("start"), 1u);

    // An empty layer still answers with a tile set (the map's first), so local ids can be taken.
    TMXLayer* trans = map->getLayer("trans");
    ASSERT_NE(trans, nullptr);
    EXPECT_EQ(trans->getTileSet(), map->getTilesets()[0].get());
    EXPECT_EQ(map->getLayer("nothere"), nullptr);

    ASSERT_EQ(map->getChildrenCount(), 4u);
    // Children keep the order in which layers are drawn, so title lies beneath candy. The drawing
    // test relies on this when two tiles share a place.
    EXPECT_EQ(map->getChildren()[0].get(), title);
}

INSTANTIATE_TEST_SUITE_P(Encodings, TMXMapTest, ::testing::Values("map_csv.tmx", "map_zlib.tmx"),
                         [](const auto& info) {
                             // GoogleTest does not accept a dot in a test name, so "map_" and
                             // ".tmx", eight characters in all, are cut off: "map_csv.tmx" has 11,
                             // which leaves 3, "csv". A file name added to the list must have the
                             // same prefix and ending.
                             std::string n = info.param;
                             return n.substr(4, n.size() - 8);
                         });

// The edits build on one another in a single layer, and the last check covers the sum of them, so
// a step added or moved changes that list.
TEST(TMXLayerEdit, SetAndRemoveTiles) {
    RefPtr<TMXTiledMap> map = TMXTiledMap::create(kFixtures + "map_csv.tmx");
    ASSERT_TRUE(map);
    TMXLayer* title = map->getLayer("title");

    title->removeTileAt(Vec2(0, 0));
    EXPECT_EQ(title->getTileGIDAt(Vec2(0, 0)), 0u);
    EXPECT_EQ(title->getTileGIDAt(Vec2(1, 0)), 2u) << "only that tile";

    // The flag of the old tile does not stick to the new one.
    title->setTileGID(4, Vec2(2, 1));
    // Starts at a value other than 0, so the check below shows that the call writes the flags even
    // when the tile has none.
    uint32_t flags = 1;
    EXPECT_EQ(title->getTileGIDAt(Vec2(2, 1), &flags), 4u);
    EXPECT_EQ(flags, 0u);

    title->setTileGID(5 | kTMXFlippedVertically, Vec2(0, 2));
    EXPECT_EQ(title->getTileGIDAt(Vec2(0, 2), &flags), 5u);
    EXPECT_EQ(flags, kTMXFlippedVertically);
    // Flags may be part of the GID, as in the call above, or be passed as a separate argument;
    // both read back the same way.
    title->setTileGID(5, Vec2(1, 2), kTMXFlippedHorizontally);
    EXPECT_EQ(title->getTileGIDAt(Vec2(1, 2), &flags), 5u);
    EXPECT_EQ(flags, kTMXFlippedHorizontally);

    title->setTileGID(1, Vec2(9, 9));  // ignored
    title->removeTileAt(Vec2(-1, 0));  // ignored
    // Against the layer as loaded, indices 0, 6, 8 and 9 differ: (0, 0) removed, (2, 1) now 4, (0,
    // 2) and (1, 2) now 5. The two calls outside the layer left no trace.
    EXPECT_EQ(gidsOf(*title), (std::vector<uint32_t>{0, 2, 3, 0, 5, 6, 4, 8, 5, 5, 3, 4}));
}

// XML elements, gzip and uncompressed base64 hold the same tiles as the CSV map.
TEST(TMXEncodings, EveryEncodingGivesTheSameGIDs) {
    RefPtr<TMXTiledMap> reference = TMXTiledMap::create(kFixtures + "map_csv.tmx");
    ASSERT_TRUE(reference);
    for (const char* file : {"map_xml.tmx", "map_gzip.tmx", "map_base64.tmx", "map_zlib.tmx"}) {
        SCOPED_TRACE(file);
        LogCapture log;
        RefPtr<TMXTiledMap> map = TMXTiledMap::create(kFixtures + file);
        ASSERT_TRUE(map) << log.all();
        ASSERT_EQ(map->getLayers().size(), reference->getLayers().size());
        // Layers are paired by name, so their order is not compared; the count above catches a
        // layer too many.
        for (const auto& layer : reference->getLayers()) {
            TMXLayer* other = map->getLayer(layer->getLayerName());
            ASSERT_NE(other, nullptr) << layer->getLayerName();
            EXPECT_EQ(other->getTiles(), layer->getTiles()) << layer->getLayerName();
        }
    }
}

// Calls the decoder without a map around it. Each row gives the encoding, the compression, the
// text and the tile count the caller expects. The count matters: three good numbers where four are
// due are an error. 4294967296 is one more than 32 bits can hold, and eight base64 characters make
// six bytes, which is one and a half tiles of four bytes.
TEST(TMXEncodings, DecoderRejectsWhatItCannotRead) {
    struct Case {
        const char* encoding;
        const char* compression;
        const char* text;
        size_t count;
        const char* error;  // nullptr: decodes
    } cases[] = {
        {"csv", "", " 1, 2,\n3 ,4\n", 4, nullptr},
        {"csv", "", "1,2,3", 4, "3 tiles, expected 4"},
        {"csv", "", "1,x,3,4", 4, "bad CSV"},
        {"csv", "", "1,-2,3,4", 4, "bad CSV"},
        {"csv", "", "1,4294967296,3,4", 4, "out of range"},
        {"base64", "", "AQAAAAIAAAA=", 2, nullptr},  // no padding needed for 8 bytes, but allowed
        {"base64", "", "AQAAAAIAAAA", 2, nullptr},
        {"base64", "", "AQAAAAIA", 2, "bytes, not whole tiles"},
        {"base64", "", "AQAA*AIAAAA=", 2, "bad base64"},
        {"base64", "zlib", "AQAAAAIAAAA=", 2, "bad zlib data"},
        {"base64", "zstd", "AQAAAAIAAAA=", 2, "'zstd' is not supported"},
        {"hex", "", "01", 1, "encoding 'hex'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.encoding) + "/" + c.compression + " " + c.text);
        std::string error;
        auto gids = engine::decodeTMXLayerData(c.encoding, c.compression, c.text, c.count, &error);
        if (!c.error) {
            ASSERT_TRUE(gids) << error;
            EXPECT_EQ(gids->size(), c.count);
            // Every row that decodes has 2 as its second tile. A new row without an error text
            // must keep to that and hold at least two tiles.
            EXPECT_EQ((*gids)[1], 2u);
        } else {
            EXPECT_FALSE(gids);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(TMXErrors, BadMapsGiveNothingAndNameFileAndElement) {
    struct Case {
        const char* file;
        // All these fragments must occur in the same error line, so that it tells both the file
        // and what is wrong in it.
        std::vector<const char*> mentions;
    } cases[] = {
        {"no_such_map.tmx", {"no_such_map.tmx", "not found"}},
        {"bad_not_xml.tmx", {"bad_not_xml.tmx", "not XML"}},
        {"bad_no_map.tmx", {"bad_no_map.tmx", "no <map>"}},
        {"bad_length.tmx", {"bad_length.tmx", "layer 'candy'", "11 tiles, expected 12"}},
        {"bad_base64.tmx", {"bad_base64.tmx", "layer 'title'", "bad base64"}},
        {"bad_zstd.tmx", {"bad_zstd.tmx", "layer 'title'", "zstd"}},
        {"bad_missing_tsx.tmx",
         {"bad_missing_tsx.tmx", "<tileset source='nowhere.tsx'>", "not found"}},
        {"bad_isometric.tmx", {"bad_isometric.tmx", "<map>", "isometric"}},
        {"bad_infinite.tmx", {"bad_infinite.tmx", "<map>", "infinite"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Made anew for each file, so the count of one error below is for this file alone.
        LogCapture log;
        EXPECT_FALSE(TMXTiledMap::create(kFixtures + c.file));
        // Fatal on purpose: the checks after it read errors[0], which needs a line to be there.
        ASSERT_EQ(log.errors.size(), 1u) << log.all();
        for (const char* m : c.mentions) {
            EXPECT_NE(log.errors[0].find(m), std::string::npos) << m << " in " << log.errors[0];
        }
        // Finding the text at position 0 means the line starts with it.
        EXPECT_EQ(log.errors[0].rfind("TMX: ", 0), 0u) << log.errors[0];
    }
}

TEST(TMXErrors, MalformedElementsInMemory) {
    // A well-formed set of one tile, put before the layers so that the layer is the faulty part in
    // those rows.
    const std::string tileset =
        R"(<tileset firstgid="1" name="t" tilewidth="16" tileheight="16" tilecount="1" columns="1">)"
        R"(<image source="terrain.png" width="16" height="16"/></tileset>)";
    // Supplies the orientation, so each row varies just the attributes and the body.
    auto map = [&](const std::string& attrs, const std::string& body) {
        return R"(<map orientation="orthogonal" )" + attrs + ">" + body + "</map>";
    };
    const std::string size = R"(width="1" height="1" tilewidth="16" tileheight="16")";
    // Each row breaks one thing and names a fragment of the error expected for it. The last asks
    // for 100000 x 100000 tiles, 10 thousand million, which is more than a 32-bit count can hold.
    struct Case {
        std::string xml;
        const char* mention;
    } cases[] = {
        {map(R"(width="0" height="1" tilewidth="16" tileheight="16")", ""), "'width'"},
        {map(R"(width="1" height="1" tilewidth="16")", ""), "'tileheight'"},
        {map(size, R"(<tileset name="t" tilewidth="16" tileheight="16"/>)"), "'firstgid'"},
        {map(size, R"(<tileset firstgid="1" name="t" tileheight="16"/>)"), "'tilewidth'"},
        {map(size, tileset + R"(<layer name="a" width="1" height="1"/>)"), "layer 'a': no <data>"},
        {map(size, tileset + R"(<layer name="a"><data><tile gid="x"/></data></layer>)"),
         "is not a number"},
        {map(size,
             tileset +
                 R"(<layer name="a"><data encoding="csv"><chunk x="0" y="0"/></data></layer>)"),
         "chunked"},
        {map(size, R"(<properties><property value="1"/></properties>)"), "'name' missing"},
        {map(size, tileset + R"(<layer name="a" width="100000" height="100000"><data/></layer>)"),
         "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        LogCapture log;
        // The text comes from the row; the path supplies the file name that the error must
        // mention.
        EXPECT_FALSE(TMXTiledMap::createWithXML(c.xml, kFixtures + "inline.tmx"));
        ASSERT_EQ(log.errors.size(), 1u) << log.all();
        EXPECT_NE(log.errors[0].find("inline.tmx: line 1: "), std::string::npos) << log.errors[0];
        EXPECT_NE(log.errors[0].find(c.mention), std::string::npos) << log.errors[0];
    }
}

// --- drawing ---

// The last quad drawn with its lower-left corner there (layers stack in draw order), from that
// texture when one is given.
const engine::DrawList::Item* quadAt(const engine::DrawList& list, Vec2 lowerLeft,
                                     const engine::Texture* texture = nullptr) {
    // The search runs to the end instead of stopping at the first match, which makes the topmost
    // quad win. Coordinates are compared exactly; that works because the tests place tiles on
    // whole points. The result points into the list and must not be used once the list is cleared.
    const engine::DrawList::Item* found = nullptr;
    for (const auto& item : list.items()) {
        if (item.quad.v[0].x == lowerLeft.x && item.quad.v[0].y == lowerLeft.y &&
            (!texture || item.texture == texture)) {
            found = &item;
        }
    }
    return found;
}

TEST(TMXDraw, VisibleLayersDrawTheirTilesFromTheirTileset) {
    // Through the search paths, so the pictures must be found next to the map, not in the cwd.
    engine::FileUtils& fu = engine::FileUtils::getInstance();
    const auto savedPaths = fu.getSearchPaths();
    // FileUtils is shared with other tests, so the old paths are put back right after loading and
    // before the assertion, which would leave the test early and skip the restoring.
    fu.setSearchPaths({kFixtures});
    RefPtr<TMXTiledMap> map = TMXTiledMap::create("map_csv.tmx");
    fu.setSearchPaths(savedPaths);
    ASSERT_TRUE(map);

    engine::DrawList list;
    // With 8-point tiles and three rows, the lower-left corner of tile (x, y) is now at (100 + 8x,
    // 50 + 8(2 - y)). Tile (2, 1) is at (116, 58) and tile (3, 2) at (124, 50).
    map->setPosition(100, 50);
    map->visit(list, engine::AffineTransform::identity(), 255);
    // title has 9 tiles, candy 3; start is hidden, trans empty.
    ASSERT_EQ(list.quadCount(), 12u);
    engine::Texture* terrain = map->getTilesets()[0]->getTexture();
    engine::Texture* pieces = map->getTilesets()[1]->getTexture();
    ASSERT_NE(terrain, nullptr);
    ASSERT_NE(pieces, nullptr);
    EXPECT_EQ(terrain->pixelsWide(), 72);

    // GID 1 at tile (0, 0), top-left (no candy tile above it): the top row of an 8-point grid of 3
    // rows.
    const auto* first = quadAt(list, Vec2(100, 66));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->texture, terrain);
    // Corner 3 is the top right, one tile of 8 points from corner 0 both ways.
    EXPECT_FLOAT_EQ(first->quad.v[3].x, 108);
    EXPECT_FLOAT_EQ(first->quad.v[3].y, 74);
    // Margin 1: the picture's first tile spans pixels 1..17; v grows downwards.
    EXPECT_FLOAT_EQ(first->quad.v[0].u, 1.0f / 72);  // bottom-left
    EXPECT_FLOAT_EQ(first->quad.v[0].v, 17.0f / 36);
    EXPECT_FLOAT_EQ(first->quad.v[3].u, 17.0f / 72);  // top-right
    EXPECT_FLOAT_EQ(first->quad.v[3].v, 1.0f / 36);

    // Horizontally flipped GID 7 at (2, 1): local 6 = column 2, row 1 with spacing 2.
    const auto* flipped = quadAt(list, Vec2(116, 58));
    ASSERT_NE(flipped, nullptr);
    // A tile and its spacing take 18 pixels after the margin of 1: left 1 + 2 * 18 = 37, right 37
    // + 16 = 53, top 1 + 18 = 19, bottom 35. The flip swaps left and right and leaves top and
    // bottom alone.
    const float l = 37.0f / 72, r = 53.0f / 72, t = 19.0f / 36, b = 35.0f / 36;
    EXPECT_FLOAT_EQ(flipped->quad.v[0].u, r);  // bottom-left shows the right edge
    EXPECT_FLOAT_EQ(flipped->quad.v[0].v, b);
    EXPECT_FLOAT_EQ(flipped->quad.v[1].u, l);
    EXPECT_FLOAT_EQ(flipped->quad.v[3].u, l);
    EXPECT_FLOAT_EQ(flipped->quad.v[3].v, t);

    // Diagonal + vertical flip of GID 4 at (3, 2), corner by corner in the tile's y-down frame:
    // undo the vertical flip, then the diagonal one.
    const auto* turned = quadAt(list, Vec2(124, 50), terrain);
    // The texture is given because candy's GID 12 covers the same place and is drawn later;
    // without it that quad would be found.
    ASSERT_NE(turned, nullptr);
    // Local tile 3 is column 3 of row 0: left 1 + 3 * 18 = 55, right 71, top 1, bottom 17.
    const float l4 = 55.0f / 72, r4 = 71.0f / 72, t4 = 1.0f / 36, b4 = 17.0f / 36;
    // bottom-left (0, 1) -> V: (0, 0) -> D: (0, 0): source top-left.
    EXPECT_FLOAT_EQ(turned->quad.v[0].u, l4);
    EXPECT_FLOAT_EQ(turned->quad.v[0].v, t4);
    // top-right (1, 0) -> V: (1, 1) -> D: (1, 1): source bottom-right.
    EXPECT_FLOAT_EQ(turned->quad.v[3].u, r4);
    EXPECT_FLOAT_EQ(turned->quad.v[3].v, b4);
    // bottom-right (1, 1) -> V: (1, 0) -> D: (0, 1): source bottom-left.
    EXPECT_FLOAT_EQ(turned->quad.v[1].u, l4);
    EXPECT_FLOAT_EQ(turned->quad.v[1].v, b4);

    // GID 10 of the external set over GID 2: its own picture, local 1 = top-right tile.
    const auto* piece = quadAt(list, Vec2(108, 66));
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->texture, pieces);
    // The tile takes the right half of its picture, so u runs from 0.5 to 1.
    EXPECT_FLOAT_EQ(piece->quad.v[0].u, 0.5f);
    EXPECT_FLOAT_EQ(piece->quad.v[3].u, 1.0f);

    // A removed tile is no longer drawn; a layer's opacity reaches its quads.
    map->getLayer("title")->removeTileAt(Vec2(0, 0));
    map->getLayer("candy")->setLayerOpacity(0.5f);
    // Visiting adds to the list, so the first pass has to go before quads are counted again. The
    // quad pointers taken above are not used after this.
    list.clear();
    map->visit(list, engine::AffineTransform::identity(), 255);
    EXPECT_EQ(list.quadCount(), 11u);
    // Candy has nothing at this place either, so no quad at all is left there.
    EXPECT_EQ(quadAt(list, Vec2(100, 66)), nullptr);
    // The topmost quad here is candy's, and half of 255 rounds to 128.
    EXPECT_EQ(quadAt(list, Vec2(108, 66))->quad.v[0].color.a, 128);
}

// A missing picture is reported while the map is created, yet the map is still returned: its tiles
// can be read, and the set whose picture exists is still drawn.
TEST(TMXDraw, MissingPictureLogsAndDrawsNothingButDataWorks) {
    LogCapture log;
    RefPtr<TMXTiledMap> map = TMXTiledMap::create(kFixtures + "missing_image.tmx");
    ASSERT_TRUE(map);
    ASSERT_EQ(log.errors.size(), 1u) << log.all();
    EXPECT_NE(log.errors[0].find("missing_image.tmx"), std::string::npos) << log.errors[0];
    EXPECT_NE(log.errors[0].find("gone.png"), std::string::npos) << log.errors[0];
    EXPECT_EQ(map->getLayer("title")->getTileGIDAt(Vec2(1, 0)), 2u);

    engine::DrawList list;
    map->visit(list, engine::AffineTransform::identity(), 255);
    EXPECT_EQ(list.quadCount(), 3u) << "only the pieces set's tiles";
    EXPECT_EQ(log.errors.size(), 1u) << "logged once, not per frame";
}

TEST(TMXLayerGeometry, TilePositionsCountRowsFromTheTop) {
    RefPtr<TMXTiledMap> map = TMXTiledMap::create(kFixtures + "map_csv.tmx");
    ASSERT_TRUE(map);
    TMXLayer* layer = map->getLayer("title");
    EXPECT_EQ(layer->getContentSize(), Size(32, 24));
    // Positions are the lower-left corner in points within the layer, with y upwards: the top row
    // of three is at (3 - 1 - 0) * 8 = 16 and the bottom row at 0.
    EXPECT_EQ(layer->getPositionAt(Vec2(0, 0)), Vec2(0, 16));
    EXPECT_EQ(layer->getPositionAt(Vec2(3, 2)), Vec2(24, 0));
}

}  // namespace
