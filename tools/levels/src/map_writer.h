#pragma once
// Writes level maps, tile sets and the catalogue in the form Tiled and the game read: TMX with
// CSV layers and external TSX tile sets.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue.h"

namespace levels {

using LayerGrid = std::array<uint32_t, 81>;  // row-major from the top-left tile

struct MapLayer {
    std::string name;
    LayerGrid gids{};
    bool visible = true;
};

// The map text; `withPortals` adds the portal tile set after the board set.
std::string writeTmx(const std::vector<MapLayer>& layers, bool withPortals);
std::string writeBoardTileset();
std::string writePortalTileset();
std::string writeCatalogue(const std::vector<LevelInfo>& levels);

}  // namespace levels
