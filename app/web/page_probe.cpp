#include "web/page_probe.h"

#include <emscripten/emscripten.h>

#include <cstdio>
#include <string>

#include "data/game_data.h"
#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "play/game_scene.h"
#include "screens/screen_stack.h"
#include "ui/dialog_layer.h"
#include "ui/screen_layer.h"

namespace webapp {
namespace {

constexpr const char* kTag = "brisk";

play::GameScene* levelScene() {
    engine::Scene* s = engine::Director::getInstance().getRunningScene();
    if (!s) return nullptr;
    for (auto& c : s->getChildren()) {
        if (auto* g = dynamic_cast<play::GameScene*>(c.get())) return g;
    }
    return nullptr;
}

// The topmost dialog, else the running screen (the level scene included), and its name.
engine::Node* topmost(std::string& name) {
    std::vector<ui::DialogLayer*> dialogs = screens::openDialogs();
    if (!dialogs.empty()) {
        name = dialogs.back()->registeredName();
        return dialogs.back();
    }
    if (play::GameScene* g = levelScene()) {
        name = play::GameScene::kClassName;
        return g;
    }
    if (ui::ScreenLayer* screen = screens::runningScreen()) {
        name = screen->registeredName();
        return screen;
    }
    name.clear();
    return nullptr;
}

engine::Node* findNamed(engine::Node* root, const std::string& name) {
    for (const auto& c : root->getChildren()) {
        if (c->getName() == name) return c.get();
        if (engine::Node* n = findNamed(c.get(), name)) return n;
    }
    return nullptr;
}

}  // namespace

void reportAfterFrame() {
    static std::string lastScreen;
    std::string name;
    topmost(name);
    if (name != lastScreen) {
        lastScreen = name;
        if (!name.empty()) ELOGI(kTag, "screen %s", name.c_str());
    }
    static int lastMoves = -1, lastScore = -1, lastLevel = -1;
    play::GameScene* g = levelScene();
    if (!g) {
        lastLevel = -1;
        return;
    }
    int level = GameData::getInstance()->getCurrentLevel();
    if (g->leftStep == lastMoves && g->score == lastScore && level == lastLevel) return;
    lastMoves = g->leftStep;
    lastScore = g->score;
    lastLevel = level;
    ELOGI(kTag, "level %d: moves left %d, score %d", level, lastMoves, lastScore);
}

}  // namespace webapp

// "X,Y": the centre in design points (y up) of the member NAME of the topmost dialog or screen,
// or of its child with TAG when tag >= 0; "" when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* brisk_member_centre(const char* name, int tag) {
    static char answer[64];
    answer[0] = '\0';
    std::string where;
    engine::Node* root = webapp::topmost(where);
    engine::Node* node = root ? webapp::findNamed(root, name ? name : "") : nullptr;
    if (node && tag >= 0) node = node->getChildByTag(tag);
    if (!node) return answer;
    engine::Size size = node->getContentSize();
    engine::Vec2 p = node->convertToWorldSpace({size.width / 2, size.height / 2});
    std::snprintf(answer, sizeof answer, "%.2f,%.2f", static_cast<double>(p.x),
                  static_cast<double>(p.y));
    return answer;
}
