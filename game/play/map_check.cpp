#include "play/map_check.h"

#include <array>
#include <cstdarg>
#include <cstdio>

#include "engine/base/log.h"

namespace play {
namespace {

constexpr const char* kTag = "Map";
constexpr int kSize = 9;
constexpr int kTilePixels = 70;
constexpr int kPortalPairs = 9;
constexpr const char* kLayers[] = {"title", "start", "candy", "ice", "block", "trans"};

enum Marker { kNone, kStart, kEnd, kFruitEnd, kBegin, kPortalIn, kPortalOut };

bool isTop(int m) {
    return m == kStart || m == kPortalOut || m == kBegin;
}
bool isBottom(int m) {
    return m == kEnd || m == kFruitEnd || m == kPortalIn;
}

class MapChecker {
public:
    MapChecker(const engine::TMXTiledMap& map, const std::string& file) : map_(map), file_(file) {}

    bool run() {
        if (!checkGrid()) return false;
        engine::TMXLayer* title = map_.getLayer("title");
        engine::TMXLayer* start = map_.getLayer("start");
        // The loader names a missing 'title' or 'start' layer itself.
        if (!title || !start) return ok_;
        for (int x = 0; x < kSize; ++x)
            for (int ty = 0; ty < kSize; ++ty) checkCell(x, ty);
        for (int k = 0; k < kPortalPairs; ++k)
            if (portalSeen_[k][0] != portalSeen_[k][1])
                error("%s: layer 'trans': portal pair %d has an %s but no %s", file_.c_str(), k,
                      portalSeen_[k][0] ? "entrance" : "exit",
                      portalSeen_[k][0] ? "exit" : "entrance");
        for (int x = 0; x < kSize; ++x) checkColumn(x);
        return ok_;
    }

private:
    void error(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        char line[320];
        va_list args;
        va_start(args, fmt);
        std::vsnprintf(line, sizeof line, fmt, args);
        va_end(args);
        ELOGE(kTag, "%s; level refused", line);
        ok_ = false;
    }

    // Cells are compared by position: the map, every layer and every tile must be the board's.
    bool checkGrid() {
        engine::Size size = map_.getMapSize();
        if (size.width != kSize || size.height != kSize) {
            error("%s: the map is %gx%g tiles, must be 9x9", file_.c_str(), size.width,
                  size.height);
            return false;
        }
        engine::Size px = map_.getTileSizeInPixels();
        if (px.width != kTilePixels || px.height != kTilePixels)
            error("%s: tiles are %gx%g pixels, must be 70x70", file_.c_str(), px.width, px.height);
        for (const char* name : kLayers) {
            int count = 0;
            for (const auto& layer : map_.getLayers()) {
                if (layer->getLayerName() != name) continue;
                if (++count == 2) error("%s: a second layer named '%s'", file_.c_str(), name);
                engine::Size ls = layer->getLayerSize();
                if (ls.width != kSize || ls.height != kSize) {
                    error("%s: layer '%s' is %gx%g, must be 9x9", file_.c_str(), name, ls.width,
                          ls.height);
                    return false;
                }
            }
        }
        return ok_;
    }

    uint32_t gid(const char* layer, int x, int ty) const {
        engine::TMXLayer* l = map_.getLayer(layer);
        return l ? l->getTileGIDAt(engine::Vec2(float(x), float(ty))) : 0;
    }

    bool hasProp(uint32_t g, const char* name) const {
        const engine::TMXProperties& props = map_.getPropertiesForGID(g);
        return props.find(name) != props.end();
    }

    void offBoard(const char* layer, int x, int y) {
        error("%s: layer '%s': cell (%d,%d): the tile lies outside the board (no 'title' tile)",
              file_.c_str(), layer, x, y);
    }

    void checkCell(int x, int ty) {
        const int y = kSize - 1 - ty;
        const bool exists = gid("title", x, ty) != 0;
        exists_[x][y] = exists;
        if (uint32_t g = gid("start", x, ty)) {
            if (!exists) offBoard("start", x, y);
            if (hasProp(g, "start"))
                markers_[x][y] = kStart;
            else if (hasProp(g, "end"))
                markers_[x][y] = kEnd;
            else if (hasProp(g, "fruitEnd"))
                markers_[x][y] = kFruitEnd;
            else if (hasProp(g, "begin"))
                markers_[x][y] = kBegin;
        }
        uint32_t ice = gid("ice", x, ty);
        if ((ice == 3 || ice == 4) && !exists) offBoard("ice", x, y);
        uint32_t block = gid("block", x, ty);
        const bool blockUsed = block == 2 || (block >= 5 && block <= 16);
        if (blockUsed && !exists) offBoard("block", x, y);
        checkPortal(x, ty, y, exists);
        uint32_t candy = gid("candy", x, ty);
        if (candy != 0 && !exists) offBoard("candy", x, y);
    }

    void checkPortal(int x, int ty, int y, bool exists) {
        engine::TMXLayer* trans = map_.getLayer("trans");
        if (!trans || !trans->getTileSet()) return;
        uint32_t g = gid("trans", x, ty);
        int t = int(g) - int(trans->getTileSet()->getFirstGid());
        if (g == 0 || t < 2 || t >= 2 + 2 * kPortalPairs) return;
        if (!exists) offBoard("trans", x, y);
        int k = (t - 2) / 2, e = t % 2;
        if (portalSeen_[k][e]++)
            error("%s: layer 'trans': cell (%d,%d): portal pair %d has a second %s", file_.c_str(),
                  x, y, k, e == 0 ? "entrance" : "exit");
        markers_[x][y] = e == 0 ? kPortalIn : kPortalOut;
    }

    // Pieces fall from a segment's top (start, portal exit, begin) to its bottom (end, fruit exit,
    // portal entrance); a board cell outside every segment would never be filled or left.
    void checkColumn(int x) {
        std::array<bool, kSize> covered{};
        int top = -1, bottom = -1;
        for (int j = 0; j < kSize; ++j) {
            int m = markers_[x][j];
            if (isTop(m)) {
                if (top >= 0)
                    error(
                        "%s: layer 'start': cell (%d,%d): a second segment top above the one at "
                        "row %d "
                        "with no bottom between",
                        file_.c_str(), x, j, top);
                top = j;
            } else if (isBottom(m)) {
                if (bottom >= 0)
                    error(
                        "%s: layer 'start': cell (%d,%d): a second segment bottom above the one at "
                        "row "
                        "%d with no top between",
                        file_.c_str(), x, j, bottom);
                bottom = j;
            }
            if (top < 0 || bottom < 0) continue;
            if (top < bottom) {
                error(
                    "%s: layer 'start': cell (%d,%d): segment top lies below its bottom at row %d",
                    file_.c_str(), x, top, bottom);
            } else {
                for (int i = bottom; i <= top; ++i) covered[i] = true;
                if (!exists_[x][top] || !exists_[x][bottom])
                    error("%s: layer 'start': cell (%d,%d): segment rows %d..%d ends on a hole",
                          file_.c_str(), x, exists_[x][top] ? bottom : top, bottom, top);
            }
            top = bottom = -1;
        }
        if (top >= 0)
            error("%s: layer 'start': cell (%d,%d): segment top at row %d has no end below it",
                  file_.c_str(), x, top, top);
        if (bottom >= 0)
            error("%s: layer 'start': cell (%d,%d): segment end at row %d has no start above it",
                  file_.c_str(), x, bottom, bottom);
        for (int y = 0; y < kSize; ++y)
            if (exists_[x][y] && !covered[y])
                error(
                    "%s: layer 'start': cell (%d,%d) lies in no column segment (needs a start "
                    "above "
                    "and an end below)",
                    file_.c_str(), x, y);
    }

    const engine::TMXTiledMap& map_;
    const std::string& file_;
    bool ok_ = true;
    std::array<std::array<bool, kSize>, kSize> exists_{};  // [x][y], y from the bottom
    std::array<std::array<int, kSize>, kSize> markers_{};
    std::array<std::array<int, 2>, kPortalPairs> portalSeen_{};
};

}  // namespace

bool checkLevelMap(const engine::TMXTiledMap& map, const std::string& file) {
    return MapChecker(map, file).run();
}

}  // namespace play
