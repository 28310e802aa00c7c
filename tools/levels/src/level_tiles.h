#pragma once
// The tile sets of the level maps. The game compares the GIDs of the "title", "ice", "block" and
// "candy" layers as absolute numbers, so the board tile set starts at GID 1 and every tile id is
// its GID − 1. The "trans" layer is read relative to its own tile set (the portal set).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace levels {

inline constexpr int kBoardSize = 9;
inline constexpr int kTilePixels = 70;  // pictures are twice the 35-point cell

// Absolute GIDs of the board tile set.
inline constexpr uint32_t kGidCell = 1;      // board cell (title layer)
inline constexpr uint32_t kGidBlocker1 = 2;  // layered blocker, last layer
inline constexpr uint32_t kGidIce2 = 3;      // two layers of ice
inline constexpr uint32_t kGidIce1 = 4;      // one layer of ice
inline constexpr uint32_t kGidChocolate = 5;
inline constexpr uint32_t kGidMovableBlocker = 6;
inline constexpr uint32_t kGidLock = 7;   // random piece, locked
inline constexpr uint32_t kGidCover = 8;  // random piece, covered
inline constexpr uint32_t kGidBox = 9;
inline constexpr uint32_t kGidChocolateSource = 10;
inline constexpr uint32_t kGidBlocker2 = 11;  // 11..14: layered blockers with 2..5 layers
inline constexpr uint32_t kGidBlocker5 = 14;
inline constexpr uint32_t kGidBear = 15;
inline constexpr uint32_t kGidMachine = 16;
inline constexpr uint32_t kGidColor1 = 17;      // 17..22: preset plain piece of colour 1..6
inline constexpr uint32_t kGidStriped = 23;     // "t": row-clearing striped piece (colour 1)
inline constexpr uint32_t kGidAreaBomb = 24;    // "b" (colour 1)
inline constexpr uint32_t kGidColourBomb = 25;  // "cs"
inline constexpr uint32_t kGidFruitXr = 26;
inline constexpr uint32_t kGidFruitCm = 27;
inline constexpr uint32_t kGidCountdown10 = 28;  // 28..33: countdown bomb of colour 1..6, 10 moves
inline constexpr uint32_t kGidCountdown15 = 34;  // 34..39: the same with 15 moves
inline constexpr uint32_t kGidCountdown20 = 40;  // 40..45: the same with 20 moves
inline constexpr uint32_t kGidStart = 46;        // start layer: "start"
inline constexpr uint32_t kGidEnd = 47;          // start layer: "end"
inline constexpr uint32_t kGidFruitEnd = 48;     // start layer: "fruitEnd"
inline constexpr uint32_t kGidBegin = 49;        // start layer: "begin"
inline constexpr uint32_t kGidCellDark = 50;     // board cell, second shade (title layer)
inline constexpr uint32_t kGidLockCover = 55;    // candy layer: random piece, locked and covered

inline constexpr int kBoardTileCount = 55;
inline constexpr int kBoardColumns = 11;
inline constexpr const char* kBoardTilesetFile = "board.tsx";
inline constexpr const char* kBoardImageFile = "board.png";

// The portal tile set: local id 2k + 2 is the entrance of pair k, 2k + 3 its exit (k = 0..8).
inline constexpr int kPortalTileCount = 20;
inline constexpr int kPortalColumns = 10;
inline constexpr uint32_t kPortalFirstGid = kBoardTileCount + 1;
inline constexpr const char* kPortalTilesetFile = "portal.tsx";
inline constexpr const char* kPortalImageFile = "portal.png";

// Power codes of the pieces the maps can place.
inline constexpr int kPowerNone = 0;
inline constexpr int kPowerBZ = 1;
inline constexpr int kPowerCS = 2;
inline constexpr int kPowerS = 3;
inline constexpr int kPowerH = 4;
inline constexpr int kPowerDL = 7;
inline constexpr int kPowerBlock = -2;
inline constexpr int kPowerLock = 101;
inline constexpr int kPowerCover = 102;
inline constexpr int kPowerLockCover = 103;

using TileProperty = std::pair<std::string, std::string>;

struct TileDef {
    uint32_t id;  // local tile id
    std::vector<TileProperty> properties;
};

// The tiles of the board set that carry properties.
std::vector<TileDef> boardTileProperties();

}  // namespace levels
