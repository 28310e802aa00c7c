/*
 * Builds a map node from Tiled's XML or from ready-made data. create() finds and reads the file,
 * createWithXML() starts from text, and both go through TMXMapReader::read(), which takes the
 * header, then properties and tile sets, then the layers. Tile sets have to be sorted and their
 * counts completed before a layer is made, because GID lookup searches them from the end.
 * createWithData() skips the parsing but shares the steps for size and tile sets. A failed call
 * gives a null map and drops what was built so far; a tile picture that is not found is only
 * logged.
 */
#include "engine/tiles/tmx_tiled_map.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

#include "engine/base/log.h"
#include "engine/io/file_utils.h"
#include "engine/io/tmx_layer_data.h"

namespace engine {

namespace fs = std::filesystem;
using tinyxml2::XMLElement;

namespace {

constexpr const char* kTag = "TMX";
// Far beyond any level; keeps a damaged size attribute from asking for gigabytes.
constexpr size_t kMaxTilesPerLayer = 1u << 22;

// An absent attribute and an empty one look the same to callers, which spares them a null check;
// use Attribute() directly where the two must differ.
std::string attr(const XMLElement* e, const char* name) {
    const char* v = e->Attribute(name);
    return v ? v : "";
}

// "<layer name='ice'>": how an element is named in an error.
std::string describe(const XMLElement* e) {
    std::string out = std::string("<") + e->Name();
    for (const char* key : {"name", "source", "id"}) {
        if (const char* v = e->Attribute(key)) {
            out += std::string(" ") + key + "='" + v + "'";
            break;
        }
    }
    return out + ">";
}

// Resolved paths are made absolute so that FileUtils does not search them again.
std::string absolutePath(const std::string& path) {
    // An empty path means the file was not found, and has to stay empty for the callers' checks.
    if (path.empty()) return path;
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

}  // namespace

// Reads one map; every failure logs one line and makes the whole read fail.
class TMXMapReader {
public:
    explicit TMXMapReader(std::string fileName) : fileName_(std::move(fileName)) {}

    // path is where relative tile set and image names start from; messages use fileName_ instead.
    // The map is held by a RefPtr from the start, so an early return lets go of the half-built
    // one.
    RefPtr<TMXTiledMap> read(const std::string& xml, const std::string& path) {
        tinyxml2::XMLDocument doc;
        if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
            const char* why = doc.ErrorName();
            // ErrorLineNum() is 0 when the parser has no line to give, while lines in messages
            // count from 1.
            failLine(fileName_, std::max(1, doc.ErrorLineNum()),
                     std::string("not XML (") + (why ? why : "parse error") + ")");
            return {};
        }
        const XMLElement* root = doc.RootElement();
        if (!root || std::strcmp(root->Name(), "map") != 0) {
            failLine(fileName_, 1, "no <map> element");
            return {};
        }
        RefPtr<TMXTiledMap> map(new TMXTiledMap());
        map->filePath_ = path;
        if (!readMapHeader(root, *map)) return {};

        // Layers wait in this list until the tile sets are settled, wherever they stand in the
        // file. The pointers belong to doc and are good only while it lives.
        std::vector<const XMLElement*> layerElements;
        for (const XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
            const char* name = e->Name();
            if (std::strcmp(name, "properties") == 0) {
                if (!readProperties(fileName_, e, map->properties_)) return {};
            } else if (std::strcmp(name, "tileset") == 0) {
                RefPtr<TMXTileset> set = readTileset(e, path);
                if (!set) return {};
                map->tilesets_.push_back(set);
            } else if (std::strcmp(name, "layer") == 0) {
                layerElements.push_back(e);
            } else if (std::strcmp(name, "objectgroup") == 0 ||
                       std::strcmp(name, "imagelayer") == 0 || std::strcmp(name, "group") == 0) {
                ELOGW(kTag, "%s: line %d: %s skipped (only top-level tile layers are read)",
                      fileName_.c_str(), e->GetLineNum(), describe(e).c_str());
            }
        }
        // Has to run before the layers are read: readLayer() looks up GIDs and gives each layer
        // its own copy of the list.
        settleTilesets(*map);

        for (const XMLElement* e : layerElements) {
            RefPtr<TMXLayer> layer = readLayer(e, *map);
            if (!layer) return {};
            map->layers_.push_back(layer);
            // The number passed is the layer's index, 0 for the first in the file, so the children
            // keep the file's order.
            map->addChild(layer, static_cast<int>(map->layers_.size()) - 1);
        }
        return map;
    }

    // Sorted by first GID, counts completed, pictures loaded.
    static void settleTilesets(TMXTiledMap& map) {
        // Stable, so sets with the same first GID keep the order they came in, and the lookup from
        // the end meets the later one first. No entry of the list may be null.
        std::stable_sort(map.tilesets_.begin(), map.tilesets_.end(),
                         [](const RefPtr<TMXTileset>& a, const RefPtr<TMXTileset>& b) {
                             return a->getFirstGid() < b->getFirstGid();
                         });
        // A set without a declared count ends where the next one starts.
        for (size_t i = 0; i + 1 < map.tilesets_.size(); ++i) {
            TMXTileset& s = *map.tilesets_[i];
            // First GIDs 1 and 101 give the first set 100 tiles. The last set has no successor, so
            // its count is left as it is.
            if (s.tileCount_ <= 0) {
                s.tileCount_ = static_cast<int>(map.tilesets_[i + 1]->getFirstGid() - s.firstGid_);
            }
        }
        // Pictures are asked for now rather than at the first draw; a set whose picture was not
        // found has an empty path and is passed over.
        for (const RefPtr<TMXTileset>& set : map.tilesets_) {
            if (!set->imagePath_.empty()) set->getTexture();
        }
    }

    static void setMapSize(TMXTiledMap& map, Size mapSize, Size tileSizeInPixels) {
        map.mapSize_ = mapSize;
        map.tileSizeInPixels_ = tileSizeInPixels;
        map.tileSize_ = Size(tileSizeInPixels.width / kTMXPixelsPerPoint,
                             tileSizeInPixels.height / kTMXPixelsPerPoint);
        map.setContentSize(
            {map.mapSize_.width * map.tileSize_.width, map.mapSize_.height * map.tileSize_.height});
    }

    // Opacity, visibility and offset as in the file; the layer becomes the map's next child.
    static void addLayer(TMXTiledMap& map, const RefPtr<TMXLayer>& layer, float opacity,
                         bool visible, Vec2 offsetInPixels) {
        layer->setLayerOpacity(opacity);
        layer->setVisible(visible);
        // Tiled offsets are pixels with y down.
        layer->setPosition(offsetInPixels.x / kTMXPixelsPerPoint,
                           -offsetInPixels.y / kTMXPixelsPerPoint);
        map.layers_.push_back(layer);
        map.addChild(layer, static_cast<int>(map.layers_.size()) - 1);
    }

private:
    // Returns false so that callers can log and fail in one statement; those that return a pointer
    // or an optional ignore the result.
    bool failLine(const std::string& file, int line, const std::string& what) {
        ELOGE(kTag, "%s: line %d: %s", file.c_str(), line, what.c_str());
        return false;
    }
    bool fail(const std::string& file, const XMLElement* e, const std::string& what) {
        return failLine(file, e->GetLineNum(), describe(e) + ": " + what);
    }

    // A positive integer attribute; `fallback` when absent and fallback > 0.
    std::optional<int> positive(const std::string& file, const XMLElement* e, const char* name,
                                int fallback = 0) {
        int v = 0;
        tinyxml2::XMLError rc = e->QueryIntAttribute(name, &v);
        // Only an absent attribute is replaced: with a fallback of 20, no width at all gives 20,
        // but a width of "0" or "abc" fails.
        if (rc == tinyxml2::XML_NO_ATTRIBUTE && fallback > 0) return fallback;
        if (rc != tinyxml2::XML_SUCCESS || v <= 0) {
            fail(file, e, std::string("attribute '") + name + "' missing or not a positive number");
            return std::nullopt;
        }
        return v;
    }
    std::optional<int> nonNegative(const std::string& file, const XMLElement* e, const char* name) {
        int v = 0;
        tinyxml2::XMLError rc = e->QueryIntAttribute(name, &v);
        // Zero also stands for not given: readImage() can work out columns and tilecount from a 0,
        // and settleTilesets() a tilecount.
        if (rc == tinyxml2::XML_NO_ATTRIBUTE) return 0;
        if (rc != tinyxml2::XML_SUCCESS || v < 0) {
            fail(file, e, std::string("attribute '") + name + "' is not a number >= 0");
            return std::nullopt;
        }
        return v;
    }

    // A map without an orientation passes as orthogonal. The four sizes are read in a chain, each
    // only when the one before it was good, so a bad size logs one line and testing th covers them
    // all.
    bool readMapHeader(const XMLElement* root, TMXTiledMap& map) {
        std::string orientation = attr(root, "orientation");
        if (!orientation.empty() && orientation != "orthogonal") {
            return fail(fileName_, root,
                        "orientation '" + orientation + "' is not supported (orthogonal only)");
        }
        if (root->IntAttribute("infinite", 0) != 0) {
            return fail(fileName_, root, "infinite maps are not supported");
        }
        auto w = positive(fileName_, root, "width");
        auto h = w ? positive(fileName_, root, "height") : std::nullopt;
        auto tw = h ? positive(fileName_, root, "tilewidth") : std::nullopt;
        auto th = tw ? positive(fileName_, root, "tileheight") : std::nullopt;
        if (!th) return false;
        setMapSize(map, Size(static_cast<float>(*w), static_cast<float>(*h)),
                   Size(static_cast<float>(*tw), static_cast<float>(*th)));
        return true;
    }

    // <properties><property name= value= type=/>...</properties>; every type kept as text.
    bool readProperties(const std::string& file, const XMLElement* props, TMXProperties& out) {
        // A name given twice keeps its last value. Entries read before a bad one stay in out, but
        // the callers then give up the whole map.
        for (const XMLElement* p = props->FirstChildElement("property"); p;
             p = p->NextSiblingElement("property")) {
            const char* name = p->Attribute("name");
            if (!name) return fail(file, p, "attribute 'name' missing");
            // Multi-line strings are written as the element's text instead of an attribute.
            const char* value = p->Attribute("value");
            // GetText() is null for an element with no text, which then counts as an empty string.
            out[name] = Value(std::string(value ? value : (p->GetText() ? p->GetText() : "")));
        }
        return true;
    }

    // The first GID stands in the map even when the rest is in a .tsx file, so it is read here and
    // not with the body.
    RefPtr<TMXTileset> readTileset(const XMLElement* e, const std::string& mapPath) {
        unsigned firstGid = 0;
        // Zero marks an empty cell, and the flag bits are masked off before a lookup, so a set
        // could not be found under a first GID that is zero or has those bits.
        if (e->QueryUnsignedAttribute("firstgid", &firstGid) != tinyxml2::XML_SUCCESS ||
            firstGid == 0 || (firstGid & kTMXFlagsMask)) {
            fail(fileName_, e, "attribute 'firstgid' missing or not a positive number");
            return {};
        }
        RefPtr<TMXTileset> set = TMXTileset::create();
        set->firstGid_ = firstGid;

        std::string source = attr(e, "source");
        // An embedded set names its picture relative to the map, an external one relative to its
        // own .tsx: for a map in maps/ that uses ../tiles/ice.tsx, an image named ice.png is
        // looked for in tiles/.
        if (source.empty()) {
            if (!readTilesetBody(fileName_, e, mapPath, *set)) return {};
            return set;
        }
        std::string tsxPath =
            absolutePath(FileUtils::getInstance().fullPathFromRelativeFile(source, mapPath));
        std::string text =
            tsxPath.empty() ? std::string() : FileUtils::getInstance().getStringFromFile(tsxPath);
        if (text.empty()) {
            fail(fileName_, e, tsxPath.empty() ? "file not found" : "file is empty or unreadable");
            return {};
        }
        tinyxml2::XMLDocument doc;
        if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
            const char* why = doc.ErrorName();
            // Errors inside the .tsx are reported under its own name, since that is where the line
            // numbers count.
            failLine(source, std::max(1, doc.ErrorLineNum()),
                     std::string("not XML (") + (why ? why : "parse error") + ")");
            return {};
        }
        const XMLElement* root = doc.RootElement();
        if (!root || std::strcmp(root->Name(), "tileset") != 0) {
            failLine(source, 1, "no <tileset> element");
            return {};
        }
        set->sourceFile_ = tsxPath;
        if (!readTilesetBody(source, root, tsxPath, *set)) return {};
        return set;
    }

    // The attributes and children shared by embedded tile sets and .tsx files; `ownerPath` is
    // the file the image is named relative to.
    bool readTilesetBody(const std::string& file, const XMLElement* e, const std::string& ownerPath,
                         TMXTileset& set) {
        set.name_ = attr(e, "name");
        // Chained as in readMapHeader(): columns has a value only if all six attributes were good.
        auto tw = positive(file, e, "tilewidth");
        auto th = tw ? positive(file, e, "tileheight") : std::nullopt;
        auto spacing = th ? nonNegative(file, e, "spacing") : std::nullopt;
        auto margin = spacing ? nonNegative(file, e, "margin") : std::nullopt;
        auto count = margin ? nonNegative(file, e, "tilecount") : std::nullopt;
        auto columns = count ? nonNegative(file, e, "columns") : std::nullopt;
        if (!columns) return false;
        // Stored before the children are read, because readImage() works out absent columns and
        // counts from the tile size, spacing and margin.
        set.tileSize_ = Size(static_cast<float>(*tw), static_cast<float>(*th));
        set.spacing_ = *spacing;
        set.margin_ = *margin;
        set.tileCount_ = *count;
        set.columns_ = *columns;

        bool sawImage = false;
        bool perTileImages = false;
        for (const XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            const char* name = c->Name();
            if (std::strcmp(name, "tileoffset") == 0) {
                set.tileOffset_ = Vec2(c->FloatAttribute("x"), c->FloatAttribute("y"));
            } else if (std::strcmp(name, "properties") == 0) {
                if (!readProperties(file, c, set.properties_)) return false;
            } else if (std::strcmp(name, "image") == 0) {
                sawImage = true;
                if (!readImage(file, c, ownerPath, set)) return false;
            } else if (std::strcmp(name, "tile") == 0) {
                // Ids count from 0 inside the set, unlike GIDs: with a first GID of 101, id 4 is
                // GID 105.
                int id = -1;
                if (c->QueryIntAttribute("id", &id) != tinyxml2::XML_SUCCESS || id < 0) {
                    return fail(file, c, "attribute 'id' missing or not a number >= 0");
                }
                if (const XMLElement* props = c->FirstChildElement("properties")) {
                    if (!readProperties(file, props,
                                        set.tileProperties_[static_cast<uint32_t>(id)])) {
                        return false;
                    }
                }
                if (c->FirstChildElement("image")) perTileImages = true;
            }
        }
        // Only a warning: the set stays in the map, and its tiles keep their GIDs and properties.
        if (!sawImage && perTileImages) {
            ELOGW(kTag, "%s: line %d: %s: image collection tile sets are not drawn", file.c_str(),
                  e->GetLineNum(), describe(e).c_str());
        }
        return true;
    }

    // Fails only when the image has no source. A file that cannot be found is logged and the read
    // goes on, so the map still loads with that set undrawn.
    bool readImage(const std::string& file, const XMLElement* img, const std::string& ownerPath,
                   TMXTileset& set) {
        set.imageSource_ = attr(img, "source");
        if (set.imageSource_.empty()) return fail(file, img, "attribute 'source' missing");
        int w = img->IntAttribute("width", 0);
        int h = img->IntAttribute("height", 0);
        set.imageSize_ =
            Size(static_cast<float>(std::max(0, w)), static_cast<float>(std::max(0, h)));
        int tw = static_cast<int>(set.tileSize_.width), th = static_cast<int>(set.tileSize_.height);
        // Older files leave out columns and tilecount; the picture's size gives them.
        if (set.columns_ == 0 && w > 0) {
            // Each column takes a tile and a gap, except the last, which has no gap; adding one
            // spacing makes up for it. Width 272, margin 1, spacing 2 and 32-pixel tiles give (272
            // - 2 + 2) / 34 = 8 columns. A picture smaller than one tile counts as one column.
            set.columns_ = std::max(1, (w - 2 * set.margin_ + set.spacing_) / (tw + set.spacing_));
        }
        if (set.tileCount_ == 0 && h > 0 && set.columns_ > 0) {
            // A height of 136 with the same numbers gives 4 rows, so 8 columns make a count of 32.
            int rows = std::max(1, (h - 2 * set.margin_ + set.spacing_) / (th + set.spacing_));
            set.tileCount_ = rows * set.columns_;
        }
        set.imagePath_ = absolutePath(
            FileUtils::getInstance().fullPathFromRelativeFile(set.imageSource_, ownerPath));
        if (set.imagePath_.empty()) {
            set.textureTried_ = true;  // logged here, once
            ELOGE(kTag, "%s: line %d: %s: not found; the tiles of '%s' are not drawn", file.c_str(),
                  img->GetLineNum(), describe(img).c_str(), set.name_.c_str());
        }
        return true;
    }

    // Needs the settled tile sets in map. The layer is returned without being added; read() does
    // that.
    RefPtr<TMXLayer> readLayer(const XMLElement* e, const TMXTiledMap& map) {
        std::string name = attr(e, "name");
        std::string where = "layer '" + name + "'";
        // A layer without its own size takes the map's.
        auto w = positive(fileName_, e, "width", static_cast<int>(map.mapSize_.width));
        auto h = w ? positive(fileName_, e, "height", static_cast<int>(map.mapSize_.height))
                   : std::nullopt;
        if (!h) return {};
        const size_t count = static_cast<size_t>(*w) * static_cast<size_t>(*h);
        // Tested before memory is set aside for the tiles; 2048 x 2048 is exactly the limit and
        // still passes.
        if (count > kMaxTilesPerLayer) {
            failLine(fileName_, e->GetLineNum(),
                     where + ": " + std::to_string(*w) + " x " + std::to_string(*h) +
                         " tiles is too large");
            return {};
        }

        const XMLElement* data = e->FirstChildElement("data");
        if (!data) {
            failLine(fileName_, e->GetLineNum(), where + ": no <data> element");
            return {};
        }
        if (data->FirstChildElement("chunk")) {
            failLine(fileName_, data->GetLineNum(),
                     where + ": chunked data (infinite maps) is not supported");
            return {};
        }
        std::string encoding = attr(data, "encoding");
        std::vector<uint32_t> gids;
        // No encoding means one tile element per cell. A tile without a gid is an empty cell,
        // while a gid that is not a number fails the read.
        if (encoding.empty()) {
            if (!attr(data, "compression").empty()) {
                failLine(fileName_, data->GetLineNum(), where + ": compression without encoding");
                return {};
            }
            gids.reserve(count);
            for (const XMLElement* t = data->FirstChildElement("tile"); t;
                 t = t->NextSiblingElement("tile")) {
                unsigned gid = 0;
                tinyxml2::XMLError rc = t->QueryUnsignedAttribute("gid", &gid);
                if (rc != tinyxml2::XML_SUCCESS && rc != tinyxml2::XML_NO_ATTRIBUTE) {
                    failLine(fileName_, t->GetLineNum(),
                             where + ": <tile gid='" + attr(t, "gid") + "'> is not a number");
                    return {};
                }
                gids.push_back(gid);
            }
            if (gids.size() != count) {
                failLine(fileName_, data->GetLineNum(),
                         where + ": " + std::to_string(gids.size()) + " tiles, expected " +
                             std::to_string(count));
                return {};
            }
        } else {
            std::string why;
            auto decoded = decodeTMXLayerData(encoding, attr(data, "compression"),
                                              data->GetText() ? data->GetText() : "", count, &why);
            if (!decoded) {
                failLine(fileName_, data->GetLineNum(), where + ": " + why);
                return {};
            }
            gids = std::move(*decoded);
        }

        // GIDs outside every tile set are kept (the data stays readable) but cannot be drawn.
        for (uint32_t raw : gids) {
            // One warning per layer, as the loop stops at the first such GID. The flags come off
            // first so that the message shows the plain number.
            uint32_t gid = raw & ~kTMXFlagsMask;
            if (gid != 0 && !map.getTilesetForGID(gid)) {
                ELOGW(kTag, "%s: line %d: %s: GID %u is in no tile set", fileName_.c_str(),
                      data->GetLineNum(), where.c_str(), gid);
                break;
            }
        }

        RefPtr<TMXLayer> layer =
            TMXLayer::create(name, Size(static_cast<float>(*w), static_cast<float>(*h)),
                             map.tileSize_, kTMXPixelsPerPoint, std::move(gids), map.tilesets_);
        if (!layer) {
            failLine(fileName_, e->GetLineNum(), where + ": cannot be built");
            return {};
        }
        double opacity = e->DoubleAttribute("opacity", 1.0);
        layer->setLayerOpacity(static_cast<float>(opacity));
        layer->setVisible(e->IntAttribute("visible", 1) != 0);
        // Tiled offsets are pixels with y down.
        layer->setPosition(e->FloatAttribute("offsetx", 0) / kTMXPixelsPerPoint,
                           -e->FloatAttribute("offsety", 0) / kTMXPixelsPerPoint);
        if (const XMLElement* props = e->FirstChildElement("properties")) {
            TMXProperties p;
            if (!readProperties(fileName_, props, p)) return {};
            layer->setProperties(std::move(p));
        }
        return layer;
    }

    // The name as the caller gave it, used for messages; relative files are found from the path
    // passed to read().
    std::string fileName_;
};

RefPtr<TMXTiledMap> TMXTiledMap::create(const std::string& tmxFile) {
    std::string path = absolutePath(FileUtils::getInstance().fullPathForFilename(tmxFile));
    if (path.empty()) {
        ELOGE(kTag, "%s: file not found", tmxFile.c_str());
        return {};
    }
    std::string xml = FileUtils::getInstance().getStringFromFile(path);
    // An empty string stands for both a failed read and an empty file, so the two fail alike.
    if (xml.empty()) {
        ELOGE(kTag, "%s: file is empty or unreadable", tmxFile.c_str());
        return {};
    }
    return TMXMapReader(tmxFile).read(xml, path);
}

// fileName names the text in messages and is the place relative tile set and image paths start
// from. filePath_ is cleared afterwards, as the map itself was not read from a file.
RefPtr<TMXTiledMap> TMXTiledMap::createWithXML(const std::string& xml,
                                               const std::string& fileName) {
    RefPtr<TMXTiledMap> map = TMXMapReader(fileName).read(xml, fileName);
    if (map) map->filePath_.clear();
    return map;
}

RefPtr<TMXTiledMap> TMXTiledMap::createWithData(Size mapSize, Size tileSizeInPixels,
                                                std::vector<RefPtr<TMXTileset>> tilesets,
                                                std::vector<TMXLayerData> layers) {
    // Written as a negated test so that NaN sizes are refused as well.
    if (!(mapSize.width >= 1 && mapSize.height >= 1 && tileSizeInPixels.width > 0 &&
          tileSizeInPixels.height > 0)) {
        ELOGE(kTag, "a map of %g x %g tiles of %g x %g pixels cannot be built", mapSize.width,
              mapSize.height, tileSizeInPixels.width, tileSizeInPixels.height);
        return {};
    }
    RefPtr<TMXTiledMap> map(new TMXTiledMap());
    TMXMapReader::setMapSize(*map, mapSize, tileSizeInPixels);
    map->tilesets_ = std::move(tilesets);
    // Comes before the layers, since each takes a copy of the sorted list.
    TMXMapReader::settleTilesets(*map);
    // The tile list is moved out of data, but its other fields stay usable for addLayer() below.
    for (TMXLayerData& data : layers) {
        RefPtr<TMXLayer> layer =
            TMXLayer::create(data.name, data.layerSize, map->tileSize_, kTMXPixelsPerPoint,
                             std::move(data.gids), map->tilesets_);
        if (!layer) {
            ELOGE(kTag, "layer '%s': cannot be built", data.name.c_str());
            return {};
        }
        TMXMapReader::addLayer(*map, layer, data.opacity, data.visible, data.offsetInPixels);
    }
    return map;
}

// When two layers share a name, the one added first is returned. The map keeps ownership of the
// layer.
TMXLayer* TMXTiledMap::getLayer(const std::string& name) const {
    for (const RefPtr<TMXLayer>& layer : layers_) {
        if (layer->getLayerName() == name) return layer.get();
    }
    return nullptr;
}

// A property that is absent and one that is empty both give an empty string.
std::string TMXTiledMap::getProperty(const std::string& name) const {
    auto it = properties_.find(name);
    return it == properties_.end() ? std::string() : it->second.asString();
}

// Follows the same rule as TMXLayer::tilesetForGID() and needs tilesets_ in the order
// settleTilesets() leaves it. The two have to agree, or a layer could draw a GID that this calls
// unknown.
TMXTileset* TMXTiledMap::getTilesetForGID(uint32_t gid) const {
    gid &= ~kTMXFlagsMask;
    if (gid == 0) return nullptr;
    for (auto it = tilesets_.rbegin(); it != tilesets_.rend(); ++it) {
        if ((*it)->getFirstGid() <= gid) return (*it)->containsGID(gid) ? it->get() : nullptr;
    }
    return nullptr;
}

// Returns a reference, so a GID with no set answers with a static empty table that outlives the
// call. Flags are masked off before the subtraction: GID 105 in a set starting at 101 asks for
// local id 4.
const TMXProperties& TMXTiledMap::getPropertiesForGID(uint32_t gid) const {
    static const TMXProperties kNone;
    gid &= ~kTMXFlagsMask;
    TMXTileset* set = getTilesetForGID(gid);
    return set ? set->getPropertiesForLocalId(gid - set->getFirstGid()) : kNone;
}

}  // namespace engine
