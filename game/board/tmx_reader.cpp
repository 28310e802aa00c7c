/*
 * Turns TMX text into a TmxMap, fetching external tile sets through the caller's reader and
 * writing the problems it finds to the report. Problems come in two grades: those that clear
 * `usable` make readTmx return nullopt, while others, such as a flipped tile or overlapping sets,
 * are reported and the map is still returned. A result therefore does not mean the report is
 * empty. After the root checks, reading goes on past a bad layer or set so that one run can gather
 * several problems.
 */
#include "board/tmx_reader.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "board/xml_problem.h"
#include "engine/io/tmx_layer_data.h"

namespace board {
namespace {

// TMX keeps flip and rotation flags in the top four bits; the 28 below hold the tile number.
// 0x80000005 is tile 5 flipped horizontally.
constexpr uint32_t kFlagsMask = 0xF0000000u;

int intAttribute(const tinyxml2::XMLElement* e, const char* name) {
    // A missing or non-numeric attribute gives 0, which the size and tile count checks then turn
    // down.
    return e->IntAttribute(name, 0);
}

std::string textAttribute(const tinyxml2::XMLElement* e, const char* name) {
    // Attribute gives null when absent, which must not reach the std::string constructor. Absent
    // and empty look the same to callers.
    const char* v = e->Attribute(name);
    return v ? v : "";
}

// Fills a fresh layer, appending to its gids, and returns false when the caller must drop it.
// Three encodings lead into one list, `raw`, so the flag and count checks at the end serve them
// all.
bool readLayer(const tinyxml2::XMLElement* e, TileLayer& layer, const std::string& file,
               MapReport& report) {
    layer.name = textAttribute(e, "name");
    layer.line = e->GetLineNum();
    layer.visible = e->IntAttribute("visible", 1) != 0;
    layer.opacity = float(e->DoubleAttribute("opacity", 1.0));
    layer.offsetX = e->FloatAttribute("offsetx", 0);
    layer.offsetY = e->FloatAttribute("offsety", 0);
    if (intAttribute(e, "width") != 9 || intAttribute(e, "height") != 9) {
        report.error("%s: line %d: layer '%s' is %dx%d, must be 9x9", file.c_str(), layer.line,
                     layer.name.c_str(), intAttribute(e, "width"), intAttribute(e, "height"));
        return false;
    }
    layer.width = layer.height = 9;
    const tinyxml2::XMLElement* data = e->FirstChildElement("data");
    if (data == nullptr) {
        report.error("%s: line %d: layer '%s' has no <data>", file.c_str(), layer.line,
                     layer.name.c_str());
        return false;
    }
    std::string encoding = textAttribute(data, "encoding");
    std::string compression = textAttribute(data, "compression");
    std::vector<uint32_t> raw;
    if (encoding == "csv" && compression.empty()) {
        const char* text = data->GetText();
        std::stringstream in(text ? text : "");
        std::string item;
        while (std::getline(in, item, ',')) {
            // Rows are usually broken by newlines, so an item can arrive with one in front of its
            // number.
            item.erase(std::remove_if(item.begin(), item.end(),
                                      [](char c) { return std::isspace((unsigned char)c); }),
                       item.end());
            if (item.empty()) continue;
            char* end = nullptr;
            unsigned long long v = std::strtoull(item.c_str(), &end, 10);
            // The range test comes before the narrowing to 32 bits, where 4294967296 would turn
            // into 0. It also catches "-1", which strtoull wraps to its largest value.
            if (*end != '\0' || v > 0xFFFFFFFFull) {
                report.error("%s: line %d: layer '%s': '%s' is not a GID", file.c_str(),
                             data->GetLineNum(), layer.name.c_str(), item.c_str());
                return false;
            }
            raw.push_back(uint32_t(v));
        }
    } else if (encoding == "base64") {
        // The decoder stops inflating past the 81 tiles a layer holds.
        std::string why;
        const char* text = data->GetText();
        auto decoded =
            engine::decodeTMXLayerData(encoding, compression, text ? text : "", 81, &why);
        if (!decoded) {
            report.error("%s: line %d: layer '%s': %s", file.c_str(), data->GetLineNum(),
                         layer.name.c_str(), why.c_str());
            return false;
        }
        raw = std::move(*decoded);
    } else if (encoding.empty() && compression.empty()) {
        for (const tinyxml2::XMLElement* t = data->FirstChildElement("tile"); t;
             t = t->NextSiblingElement("tile")) {
            // A tile element without a gid stays 0, the empty cell, so a missing attribute is
            // accepted below while a malformed one is not.
            unsigned gid = 0;
            tinyxml2::XMLError rc = t->QueryUnsignedAttribute("gid", &gid);
            if (rc != tinyxml2::XML_SUCCESS && rc != tinyxml2::XML_NO_ATTRIBUTE) {
                report.error("%s: line %d: layer '%s': '%s' is not a GID", file.c_str(),
                             t->GetLineNum(), layer.name.c_str(), textAttribute(t, "gid").c_str());
                return false;
            }
            // More than a layer holds is refused below; stop collecting there.
            if (raw.size() > 81) break;
            // Up to 82 entries get in: the extra one makes the count check below fail, where a cut
            // at 81 would let an oversized layer pass.
            raw.push_back(gid);
        }
    } else {
        report.error(
            "%s: line %d: layer '%s' is not CSV (encoding '%s'); save maps with CSV layer data",
            file.c_str(), data->GetLineNum(), layer.name.c_str(), encoding.c_str());
        return false;
    }
    for (uint32_t gid : raw) {
        if (gid & kFlagsMask) {
            // Not fatal: the flags are cleared and the tile kept. The size so far is this tile's
            // index from 0, row by row, so tile 10 is the second in the second row.
            report.error(
                "%s: line %d: layer '%s': tile %zu is flipped or rotated; the game reads GIDs as "
                "they are",
                file.c_str(), data->GetLineNum(), layer.name.c_str(), layer.gids.size());
            gid &= ~kFlagsMask;
        }
        layer.gids.push_back(gid);
    }
    // TileLayer::at indexes gids without a bounds check, so a layer is accepted only with all 9 x
    // 9 cells filled in.
    if (layer.gids.size() != 81) {
        report.error("%s: line %d: layer '%s' holds %zu tiles, needs 81", file.c_str(),
                     data->GetLineNum(), layer.name.c_str(), layer.gids.size());
        return false;
    }
    return true;
}

// A tile set document (a .tsx file or a map's embedded <tileset>).
bool readTilesetElement(const tinyxml2::XMLElement* e, Tileset& out, const std::string& file,
                        MapReport& report) {
    // firstGid and source are left alone: they come from the map's own element, since one .tsx can
    // serve maps that number its tiles differently.
    out.name = textAttribute(e, "name");
    out.tileWidth = intAttribute(e, "tilewidth");
    out.tileHeight = intAttribute(e, "tileheight");
    out.tileCount = intAttribute(e, "tilecount");
    out.columns = intAttribute(e, "columns");
    out.spacing = intAttribute(e, "spacing");
    out.margin = intAttribute(e, "margin");
    if (const tinyxml2::XMLElement* offset = e->FirstChildElement("tileoffset")) {
        out.tileOffsetX = offset->FloatAttribute("x", 0);
        out.tileOffsetY = offset->FloatAttribute("y", 0);
    }
    if (const tinyxml2::XMLElement* image = e->FirstChildElement("image")) {
        out.image = textAttribute(image, "source");
        out.imageWidth = intAttribute(image, "width");
        out.imageHeight = intAttribute(image, "height");
    }
    for (const tinyxml2::XMLElement* t = e->FirstChildElement("tile"); t;
         t = t->NextSiblingElement("tile")) {
        uint32_t id = uint32_t(intAttribute(t, "id"));
        // A negative id has become a huge unsigned number by now, so -1 is reported as well. The
        // tile's properties are stored all the same.
        if (out.tileCount > 0 && id >= uint32_t(out.tileCount)) {
            report.error("%s: line %d: tile id %u is beyond the set's %d tiles", file.c_str(),
                         t->GetLineNum(), id, out.tileCount);
        }
        TileProperties& props = out.tiles[id];
        const tinyxml2::XMLElement* list = t->FirstChildElement("properties");
        for (const tinyxml2::XMLElement* p = list ? list->FirstChildElement("property") : nullptr;
             p; p = p->NextSiblingElement("property")) {
            const char* value = p->Attribute("value");
            // Multi-line string properties are written as the element's text instead of a value
            // attribute.
            if (value == nullptr) value = p->GetText();
            props[textAttribute(p, "name")] = value ? value : "";
        }
    }
    // Without a positive count the set's GID range is unknown and the overlap test has nothing to
    // work with, so the map is refused.
    if (out.tileCount <= 0) {
        report.error("%s: line %d: tile set '%s' declares no tiles", file.c_str(), e->GetLineNum(),
                     out.name.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::optional<TmxMap> readTmx(const std::string& text, const std::string& file,
                              const MapFileReader& readFile, MapReport& report) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        report.error("%s: line %d: %s", file.c_str(), doc.ErrorLineNum(), xmlProblem(doc).c_str());
        return std::nullopt;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (root == nullptr || std::string(root->Name()) != "map") {
        report.error("%s: the root element is not <map>", file.c_str());
        return std::nullopt;
    }
    TmxMap map;
    map.file = file;
    map.orientation = textAttribute(root, "orientation");
    map.width = intAttribute(root, "width");
    map.height = intAttribute(root, "height");
    map.tileWidth = intAttribute(root, "tilewidth");
    map.tileHeight = intAttribute(root, "tileheight");
    // Cleared by problems that leave no map to return; reading still goes on to find more. A wrong
    // orientation is reported without clearing it.
    bool usable = true;
    if (map.orientation != "orthogonal") {
        report.error("%s: orientation is '%s', must be orthogonal", file.c_str(),
                     map.orientation.c_str());
    }
    if (map.width != 9 || map.height != 9) {
        report.error("%s: the map is %dx%d tiles, must be 9x9", file.c_str(), map.width,
                     map.height);
        usable = false;
    }
    if (root->IntAttribute("infinite", 0) != 0) {
        report.error("%s: the map is infinite; level maps are fixed 9x9", file.c_str());
        usable = false;
    }
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e;
         e = e->NextSiblingElement()) {
        // Only direct children are looked at; object groups, and layers nested inside a group, are
        // passed over.
        std::string name = e->Name();
        if (name == "tileset") {
            Tileset set;
            set.firstGid = uint32_t(intAttribute(e, "firstgid"));
            set.source = textAttribute(e, "source");
            if (!set.source.empty()) {
                std::optional<std::string> tsx = readFile(set.source);
                if (!tsx) {
                    report.error("%s: line %d: tile set '%s' cannot be read", file.c_str(),
                                 e->GetLineNum(), set.source.c_str());
                    usable = false;
                    continue;
                }
                tinyxml2::XMLDocument tsxDoc;
                if (tsxDoc.Parse(tsx->data(), tsx->size()) != tinyxml2::XML_SUCCESS) {
                    report.error("%s: line %d: %s", set.source.c_str(), tsxDoc.ErrorLineNum(),
                                 xmlProblem(tsxDoc).c_str());
                    usable = false;
                    continue;
                }
                const tinyxml2::XMLElement* tsxRoot = tsxDoc.RootElement();
                if (tsxRoot == nullptr || std::string(tsxRoot->Name()) != "tileset") {
                    report.error(
                        "%s: line %d: not a tile set: the root element is <%s>, not <tileset>",
                        set.source.c_str(), tsxRoot ? tsxRoot->GetLineNum() : 1,
                        tsxRoot ? tsxRoot->Name() : "");
                    usable = false;
                    continue;
                }
                // Messages name the .tsx here, because its line numbers are not the map's.
                if (!readTilesetElement(tsxRoot, set, set.source, report)) usable = false;
            } else if (!readTilesetElement(e, set, file, report)) {
                usable = false;
            }
            map.tilesets.push_back(std::move(set));
        } else if (name == "layer") {
            TileLayer layer;
            if (readLayer(e, layer, file, report)) {
                map.layers.push_back(std::move(layer));
            } else {
                usable = false;
            }
        }
    }
    // TmxMap::tilesetFor takes the last set that starts at or below a GID, so the order in the
    // file is not enough.
    std::sort(map.tilesets.begin(), map.tilesets.end(),
              [](const Tileset& a, const Tileset& b) { return a.firstGid < b.firstGid; });
    // Once sorted, comparing neighbours is enough to find an overlap. A set from 1 with 81 tiles
    // ends at 81, so the next may start at 82 but not at 81. The sum is 64-bit so that a large
    // firstgid cannot wrap, and i + 1 < size also covers an empty list, where size - 1 would wrap.
    for (size_t i = 0; i + 1 < map.tilesets.size(); ++i) {
        const Tileset& a = map.tilesets[i];
        if (uint64_t(a.firstGid) + uint64_t(a.tileCount) > map.tilesets[i + 1].firstGid) {
            report.error("%s: tile sets '%s' and '%s' overlap in GIDs", file.c_str(),
                         a.name.c_str(), map.tilesets[i + 1].name.c_str());
        }
    }
    if (!usable) return std::nullopt;
    return map;
}

}  // namespace board
