/*
 * Builds the property table that writeBoardTileset prints into the board tile set, one entry per
 * tile that carries properties.
 */
#include "level_tiles.h"

namespace levels {

std::vector<TileDef> boardTileProperties() {
    std::vector<TileDef> tiles;
    auto add = [&](uint32_t gid, std::vector<TileProperty> props) {
        // Ids are local to a set that starts at GID 1, so colour 1 at GID 17 is stored as id 16.
        tiles.push_back({gid - 1, std::move(props)});
    };
    for (int c = 1; c <= 6; ++c) add(kGidColor1 + uint32_t(c - 1), {{"color", std::to_string(c)}});
    add(kGidStriped, {{"t", "1"}});
    add(kGidAreaBomb, {{"b", "1"}});
    add(kGidColourBomb, {{"cs", "1"}});
    add(kGidFruitXr, {{"xr", "1"}});
    add(kGidFruitCm, {{"cm", "1"}});
    const uint32_t countdownBase[3] = {kGidCountdown10, kGidCountdown15, kGidCountdown20};
    const int countdownTime[3] = {10, 15, 20};
    for (int t = 0; t < 3; ++t) {
        for (int c = 1; c <= 6; ++c) {
            // Colour 3 with 15 moves is GID 34 + 2 = 36, stored as id 35.
            add(countdownBase[t] + uint32_t(c - 1),
                {{"dlcolor", std::to_string(c)}, {"time", std::to_string(countdownTime[t])}});
        }
    }
    add(kGidStart, {{"start", "1"}});
    add(kGidEnd, {{"end", "1"}});
    add(kGidFruitEnd, {{"fruitEnd", "1"}});
    add(kGidBegin, {{"begin", "1"}});
    return tiles;
}

}  // namespace levels
