#include "web/page_probe.h"

#include <emscripten/emscripten.h>

#include <array>
#include <cstdio>
#include <string>
#include <utility>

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

// Depth-first: a child's whole subtree is tried before its next sibling, so the first match in
// that order wins when names repeat. The root's own name is not tested, and root must not be null.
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
    int level = data::GameData::getInstance()->getCurrentLevel();
    if (g->goals().movesLeft == lastMoves && g->goals().score == lastScore && level == lastLevel)
        return;
    lastMoves = g->goals().movesLeft;
    lastScore = g->goals().score;
    lastLevel = level;
    ELOGI(kTag, "level %d: moves left %d, score %d", level, lastMoves, lastScore);
}

}  // namespace webapp

// "X,Y": the centre in design points (y up) of the member NAME of the topmost dialog or screen,
// or of its child with TAG when tag >= 0; "" when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* brisk_member_centre(const char* name, int tag) {
    // Static so the returned pointer outlives the call; the next call overwrites the text, so
    // callers must copy it first.
    static char answer[64];
    answer[0] = '\0';
    std::string where;
    engine::Node* root = webapp::topmost(where);
    engine::Node* node = root ? webapp::findNamed(root, name ? name : "") : nullptr;
    if (node && tag >= 0) node = node->getChildByTag(tag);
    if (!node) return answer;
    engine::Size size = node->getContentSize();
    // The argument is in the node's own space: a 100 x 40 node passes (50, 20).
    engine::Vec2 p = node->convertToWorldSpace({size.width / 2, size.height / 2});
    std::snprintf(answer, sizeof answer, "%.2f,%.2f", static_cast<double>(p.x),
                  static_cast<double>(p.y));
    return answer;
}

namespace webapp {
namespace {

// The colour listed in each cell (0 for none or no colour), to try swaps on.
using Colours = std::array<std::array<int, 9>, 9>;

Colours coloursOf(const play::GameScene& s) {
    Colours out{};
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            const play::Candy* c = s.candyAt(x, y);
            out[x][y] = c && c->piece().isBasicType() ? c->piece().type : 0;
        }
    return out;
}

int colourAt(const Colours& colours, int x, int y) {
    return x >= 0 && x < 9 && y >= 0 && y < 9 ? colours[x][y] : 0;
}

// The pieces of `type` a line through the cell would clear: 0 unless three or more in a row or
// a column.
int lineThrough(const Colours& colours, int x, int y, int type) {
    if (type == 0) return 0;
    auto run = [&](int dx, int dy) {
        int n = 0;
        for (int i = 1; colourAt(colours, x + dx * i, y + dy * i) == type; ++i) ++n;
        return n;
    };
    int across = run(-1, 0) + run(1, 0), up = run(0, -1) + run(0, 1);
    return (across >= 2 ? across + 1 : 0) + (up >= 2 ? up + 1 : 0);
}

engine::Vec2 centreOf(const play::Candy* c) {
    return c->getParent() ? c->getParent()->convertToWorldSpace(c->getPosition())
                          : c->getPosition();
}

}  // namespace
}  // namespace webapp

// "X1,Y1,X2,Y2": the centres in design points of two neighbouring pieces of the open level whose
// swap lines up three or more, the one that clears the most (the first in board order of those);
// "" when the board takes no move now or has none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* brisk_find_swap() {
    static char answer[96];
    answer[0] = '\0';
    play::GameScene* s = webapp::levelScene();
    if (!s || !s->isInputAccepted()) return answer;
    int best = 0;
    play::Candy *bestA = nullptr, *bestB = nullptr;
    webapp::Colours colours = webapp::coloursOf(*s);
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y)
            for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                play::Candy* p = s->candyAt(x, y);
                play::Candy* q = s->candyAt(x + dx, y + dy);
                if (!p || !q || !p->piece().canMove() || !q->piece().canMove() ||
                    !s->isObjectValid(p) || !s->isObjectValid(q))
                    continue;
                // Tried on the colours, then put back.
                std::swap(colours[x][y], colours[x + dx][y + dy]);
                int cleared = webapp::lineThrough(colours, x, y, colours[x][y]) +
                              webapp::lineThrough(colours, x + dx, y + dy, colours[x + dx][y + dy]);
                std::swap(colours[x][y], colours[x + dx][y + dy]);
                if (cleared > best) {
                    best = cleared;
                    bestA = p;
                    bestB = q;
                }
            }
    if (!bestA) return answer;
    engine::Vec2 a = webapp::centreOf(bestA), b = webapp::centreOf(bestB);
    std::snprintf(answer, sizeof answer, "%.2f,%.2f,%.2f,%.2f", static_cast<double>(a.x),
                  static_cast<double>(a.y), static_cast<double>(b.x), static_cast<double>(b.y));
    return answer;
}
