#pragma once
// A tile set of a TMX map (embedded in the map or read from a .tsx file): one picture cut into a
// grid of tiles, numbered from 0 left to right, top to bottom; a map refers to a tile by its
// global id (GID) = the set's firstGid + the tile's local id. Per-tile properties are kept as text.

#include <cstdint>
#include <map>
#include <string>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/base/value.h"
#include "engine/render/texture.h"

namespace engine {

// Properties of a map, layer or tile: name -> value, always a string Value whatever the type
// Tiled wrote (string, int, bool, float, color, file), so asInt()/asBool()/asFloat() read them.
using TMXProperties = ValueDict;

// The flag bits Tiled stores in the top of a GID. GIDs handed out by the API have them masked off.
inline constexpr uint32_t kTMXFlippedHorizontally = 0x80000000u;
inline constexpr uint32_t kTMXFlippedVertically = 0x40000000u;
inline constexpr uint32_t kTMXFlippedDiagonally = 0x20000000u;
// Hexagonal maps only; masked off like the others, ignored when drawing.
inline constexpr uint32_t kTMXRotatedHexagonal120 = 0x10000000u;
inline constexpr uint32_t kTMXFlagsMask = 0xF0000000u;

// A tile set as read elsewhere (sizes in pixels, as in the file), for a map built from data.
struct TMXTilesetData {
    std::string name;
    uint32_t firstGid = 1;
    Size tileSizeInPixels;
    int spacing = 0, margin = 0, columns = 0, tileCount = 0;
    Vec2 tileOffsetInPixels;
    std::string sourceFile;   // "" when embedded
    std::string imageSource;  // as written
    std::string imagePath;    // resolved; "" when the picture was not found
    Size imageSizeInPixels;
    std::map<uint32_t, TMXProperties> tileProperties;
};

class TMXTileset : public Ref {
public:
    static RefPtr<TMXTileset> create() { return RefPtr<TMXTileset>(new TMXTileset()); }
    static RefPtr<TMXTileset> create(TMXTilesetData data);

    const std::string& getName() const { return name_; }
    // GID of local tile 0.
    uint32_t getFirstGid() const { return firstGid_; }
    // Sizes in pixels, as in the file.
    Size getTileSizeInPixels() const { return tileSize_; }
    int getSpacing() const { return spacing_; }
    int getMargin() const { return margin_; }
    int getColumns() const { return columns_; }
    int getTileCount() const { return tileCount_; }
    // Tiled's <tileoffset>, pixels, y down.
    Vec2 getTileOffsetInPixels() const { return tileOffset_; }
    // The .tsx file it came from ("" when embedded).
    const std::string& getSourceFile() const { return sourceFile_; }
    // <image source=... width=... height=...>: the name as written, the resolved path ("" when the
    // picture was not found) and the size the file declares.
    const std::string& getImageSource() const { return imageSource_; }
    const std::string& getImagePath() const { return imagePath_; }
    Size getImageSizeInPixels() const { return imageSize_; }

    // True when gid (flags masked off) is one of this set's tiles.
    bool containsGID(uint32_t gid) const;
    // Pixel rectangle of a local tile in the picture, y from the top, margin and spacing applied.
    Rect rectForLocalId(uint32_t localId) const;
    // Properties of a local tile; an empty dictionary when it has none.
    const TMXProperties& getPropertiesForLocalId(uint32_t localId) const;
    const std::map<uint32_t, TMXProperties>& getTileProperties() const { return tileProperties_; }
    const TMXProperties& getProperties() const { return properties_; }

    // The picture, loaded on first use through the texture cache; nullptr (logged once) when the
    // image is missing or cannot be decoded.
    Texture* getTexture();

private:
    friend class TMXMapReader;
    TMXTileset() = default;

    std::string name_;
    uint32_t firstGid_ = 1;
    Size tileSize_;
    int spacing_ = 0;
    int margin_ = 0;
    int columns_ = 0;
    int tileCount_ = 0;
    Vec2 tileOffset_;
    std::string sourceFile_;
    std::string imageSource_;
    std::string imagePath_;
    Size imageSize_;
    std::map<uint32_t, TMXProperties> tileProperties_;
    TMXProperties properties_;

    RefPtr<Texture> texture_;
    bool textureTried_ = false;
};

}  // namespace engine
