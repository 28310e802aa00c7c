#include "screens/level_start.h"

#include "screens/level_detail_layer.h"

namespace screens {

namespace {
// Above the map's bars (z 10), like the map's other dialogs, so its shade covers them too.
constexpr int kPopupZ = 50;
}  // namespace

void openLevelStart(engine::Node& map, int level) {
    if (engine::RefPtr<LevelDetailLayer> popup = LevelDetailLayer::getLayer(level))
        map.addChild(popup, kPopupZ);
}

}  // namespace screens
