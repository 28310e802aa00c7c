/*
 * Checks a level map in stages that share the tables of one MapChecker. Grid and layer sizes come
 * first, and a failure there, or a missing 'title' or 'start' layer, ends the run before any cell
 * is read. Each cell is then visited to record whether it exists and which marker it bears, with
 * tiles on holes reported on the way. Portal pairs and column segments are judged last because
 * they need those tables complete. Faults go to the MapReport as text, while the boolean result
 * tells only whether the cells were read.
 */
#include "board/map_check.h"

#include <array>
#include <cstdint>

namespace board {
namespace {

constexpr int kSize = 9;
constexpr int kTilePixels = 70;
constexpr int kPortalPairs = 9;
constexpr const char* kLayers[] = {"title", "start", "candy", "ice", "block", "trans"};

// kNone has to stay 0: markers_ starts zeroed, and a cell without a marker tile is never written.
enum Marker { kNone, kStart, kEnd, kFruitEnd, kBegin, kPortalIn, kPortalOut };

bool isTop(int m) {
    return m == kStart || m == kPortalOut || m == kBegin;
}
bool isBottom(int m) {
    return m == kEnd || m == kFruitEnd || m == kPortalIn;
}

// Meant for a single run, since its tables and portal counts are filled along the way and never
// reset. It keeps references to the map and the report, so both must outlive it.
class MapChecker {
public:
    MapChecker(const TmxMap& map, MapReport& report)
        : map_(map), report_(report), file_(map.file.c_str()) {}

    bool run() {
        if (!checkGrid()) return false;
        title_ = map_.layer("title");
        start_ = map_.layer("start");
        // Both layers are tested before returning, so a map lacking the two gets two errors.
        if (!title_) report_.error("%s: layer 'title' missing", file_);
        if (!start_) report_.error("%s: layer 'start' missing", file_);
        if (!title_ || !start_) return false;
        // These four layers are optional: a null pointer is read by gid() as an empty cell.
        ice_ = map_.layer("ice");
        block_ = map_.layer("block");
        candy_ = map_.layer("candy");
        trans_ = map_.layer("trans");
        // The portal layer's set is the one holding its first tile (the first set when none does).
        if (trans_) {
            for (uint32_t g : trans_->gids) {
                if (g == 0) continue;
                transSet_ = map_.tilesetHolding(g);
                break;
            }
            if (!transSet_ && !map_.tilesets.empty()) transSet_ = &map_.tilesets.front();
        }
        for (int x = 0; x < kSize; ++x)
            for (int ty = 0; ty < kSize; ++ty) checkCell(x, ty);
        for (int k = 0; k < kPortalPairs; ++k)
            if (portalSeen_[k][0] != portalSeen_[k][1])
                report_.error("%s: layer 'trans': portal pair %d has an %s but no %s", file_, k,
                              portalSeen_[k][0] ? "entrance" : "exit",
                              portalSeen_[k][0] ? "exit" : "entrance");
        for (int x = 0; x < kSize; ++x) checkColumn(x);
        return true;
    }

private:
    // Cells are compared by position: the map, every layer and every tile must be the board's.
    bool checkGrid() {
        // The report may already hold errors from earlier checks, so only growth beyond this count
        // makes the grid fail.
        const size_t before = report_.errors().size();
        if (map_.width != kSize || map_.height != kSize) {
            report_.error("%s: the map is %dx%d tiles, must be 9x9", file_, map_.width,
                          map_.height);
            return false;
        }
        // Unlike a wrong map size, this does not return at once; the layers are still examined,
        // and the final count comparison yields false.
        if (map_.tileWidth != kTilePixels || map_.tileHeight != kTilePixels)
            report_.error("%s: tiles are %dx%d pixels, must be 70x70", file_, map_.tileWidth,
                          map_.tileHeight);
        for (const char* name : kLayers) {
            int count = 0;
            for (const auto& layer : map_.layers) {
                if (layer.name != name) continue;
                // Testing for exactly 2 reports a repeated name once, even when three layers share
                // it.
                if (++count == 2)
                    report_.error("%s: %sa second layer named '%s'", file_, line(layer).c_str(),
                                  name);
                if (layer.width != kSize || layer.height != kSize) {
                    report_.error("%s: %slayer '%s' is %dx%d, must be 9x9", file_,
                                  line(layer).c_str(), name, layer.width, layer.height);
                    return false;
                }
            }
        }
        return report_.errors().size() == before;
    }

    // The text ends in a colon and a space so that messages can put it straight before their own
    // words; it is empty when the layer has no line number.
    static std::string line(const TileLayer& layer) {
        return layer.line > 0 ? "line " + std::to_string(layer.line) + ": " : "";
    }

    static uint32_t gid(const TileLayer* layer, int x, int ty) {
        return layer ? layer->at(x, ty) : 0;
    }

    // Only the presence of the property counts; its value is not looked at.
    bool hasProperty(uint32_t g, const char* name) const {
        const TileProperties* props = map_.propertiesOf(g);
        return props && props->count(name) > 0;
    }

    void offBoard(const char* layer, int x, int y) {
        report_.error(
            "%s: layer '%s': cell (%d,%d): the tile lies outside the board (no 'title' tile)",
            file_, layer, x, y);
    }

    void checkCell(int x, int ty) {
        // Layers are read by ty and the tables by y, with the rows reversed: ty 0 is y 8, and ty 8
        // is y 0.
        const int y = kSize - 1 - ty;
        const bool exists = gid(title_, x, ty) != 0;
        exists_[x][y] = exists;
        // The marker is stored even on a hole, so checkColumn can still pair it and report a
        // segment ending there. A tile with several of these properties takes the first one in
        // this order.
        if (uint32_t g = gid(start_, x, ty)) {
            if (!exists) offBoard("start", x, y);
            if (hasProperty(g, "start"))
                markers_[x][y] = kStart;
            else if (hasProperty(g, "end"))
                markers_[x][y] = kEnd;
            else if (hasProperty(g, "fruitEnd"))
                markers_[x][y] = kFruitEnd;
            else if (hasProperty(g, "begin"))
                markers_[x][y] = kBegin;
        }
        uint32_t ice = gid(ice_, x, ty);
        // Ice and block tiles are recognised by global id, with no tile set subtracted. Other ids
        // in these two layers are ignored even on a hole, whereas any candy tile there is
        // reported.
        if ((ice == 3 || ice == 4) && !exists) offBoard("ice", x, y);
        uint32_t block = gid(block_, x, ty);
        const bool blockUsed = block == 2 || (block >= 5 && block <= 16);
        if (blockUsed && !exists) offBoard("block", x, y);
        // Has to follow the start layer's markers: a portal end on the same cell replaces the
        // marker set above.
        checkPortal(x, ty, y, exists);
        if (gid(candy_, x, ty) != 0 && !exists) offBoard("candy", x, y);
    }

    // The portal layer is read relative to its own tile set: local id 2k + 2 is the entrance of
    // pair k, 2k + 3 its exit.
    void checkPortal(int x, int ty, int y, bool exists) {
        if (!transSet_) return;
        uint32_t g = gid(trans_, x, ty);
        // With firstGid 20, gid 27 gives t = 7, hence k = 2 and e = 1, the exit of pair 2. The
        // signed subtraction makes ids below the set negative, so the range test drops them.
        int t = int(g) - int(transSet_->firstGid);
        if (g == 0 || t < 2 || t >= 2 + 2 * kPortalPairs) return;
        if (!exists) offBoard("trans", x, y);
        int k = (t - 2) / 2, e = t % 2;
        // The count is read before it is raised, so the first tile of an end passes silently and
        // each later one is reported.
        if (portalSeen_[k][e]++)
            report_.error("%s: layer 'trans': cell (%d,%d): portal pair %d has a second %s", file_,
                          x, y, k, e == 0 ? "entrance" : "exit");
        markers_[x][y] = e == 0 ? kPortalIn : kPortalOut;
    }

    // Pieces fall from a segment's top (start, portal exit, begin) to its bottom (end, fruit exit,
    // portal entrance); a board cell outside every segment would never be filled or left.
    void checkColumn(int x) {
        // Rows are walked upwards, so a proper segment shows its bottom first. With bottoms at 0
        // and 5 and tops at 4 and 8, rows 0..4 and then 5..8 are covered.
        std::array<bool, kSize> covered{};
        int top = -1, bottom = -1;
        for (int j = 0; j < kSize; ++j) {
            int m = markers_[x][j];
            if (isTop(m)) {
                if (top >= 0)
                    report_.error(
                        "%s: layer 'start': cell (%d,%d): a second segment top above the one at "
                        "row %d with no bottom between",
                        file_, x, j, top);
                top = j;
            } else if (isBottom(m)) {
                if (bottom >= 0)
                    report_.error(
                        "%s: layer 'start': cell (%d,%d): a second segment bottom above the one at "
                        "row %d with no top between",
                        file_, x, j, bottom);
                bottom = j;
            }
            // Nothing is judged until both ends are known; the pair is then forgotten, even if
            // inverted, so the next segment starts afresh.
            if (top < 0 || bottom < 0) continue;
            if (top < bottom) {
                report_.error(
                    "%s: layer 'start': cell (%d,%d): segment top lies below its bottom at row %d",
                    file_, x, top, bottom);
            } else {
                for (int i = bottom; i <= top; ++i) covered[i] = true;
                // A hole at either end would leave the marker on a cell pieces cannot stand on.
                if (!exists_[x][top] || !exists_[x][bottom])
                    report_.error(
                        "%s: layer 'start': cell (%d,%d): segment rows %d..%d ends on a hole",
                        file_, x, exists_[x][top] ? bottom : top, bottom, top);
            }
            top = bottom = -1;
        }
        // At most one of the two can still be set here, because completing a pair clears both.
        if (top >= 0)
            report_.error(
                "%s: layer 'start': cell (%d,%d): segment top at row %d has no end below it", file_,
                x, top, top);
        if (bottom >= 0)
            report_.error(
                "%s: layer 'start': cell (%d,%d): segment end at row %d has no start above it",
                file_, x, bottom, bottom);
        // Only existing cells need cover, so holes in the middle of a segment raise no error.
        for (int y = 0; y < kSize; ++y)
            if (exists_[x][y] && !covered[y])
                report_.error(
                    "%s: layer 'start': cell (%d,%d) lies in no column segment (needs a start "
                    "above and an end below)",
                    file_, x, y);
    }

    const TmxMap& map_;
    MapReport& report_;
    const char* file_;
    const TileLayer* title_ = nullptr;
    const TileLayer* start_ = nullptr;
    const TileLayer* ice_ = nullptr;
    const TileLayer* block_ = nullptr;
    const TileLayer* candy_ = nullptr;
    const TileLayer* trans_ = nullptr;
    // Stays null without a portal layer or any tile set, and checkPortal then skips every cell.
    const Tileset* transSet_ = nullptr;
    std::array<std::array<bool, kSize>, kSize> exists_{};  // [x][y], y from the bottom
    std::array<std::array<int, kSize>, kSize> markers_{};
    // First index the pair, second 0 for entrance and 1 for exit.
    std::array<std::array<int, 2>, kPortalPairs> portalSeen_{};
};

}  // namespace

bool checkLevelMap(const TmxMap& map, MapReport& report) {
    return MapChecker(map, report).run();
}

}  // namespace board
