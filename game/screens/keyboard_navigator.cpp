#include "screens/keyboard_navigator.h"

#include <algorithm>
#include <vector>

#include "data/game_data.h"
#include "engine/scene/director.h"
#include "engine/ui/control_button.h"
#include "engine/ui/menu_item.h"
#include "play/game_scene.h"
#include "screens/focus_frame.h"
#include "screens/ls_touch.h"
#include "screens/screen_stack.h"
#include "ui/dialog_layer.h"
#include "ui/screen_layer.h"

namespace screens {
namespace {

using engine::KeyCode;
using play::GameScene;

// Never destroyed: the nodes it marks must not be released after the engine at exit.
KeyboardNavigator& g_navigator = *new KeyboardNavigator();
bool g_installed = false;

// Above every dialog and the tutorial.
constexpr int kMarkZ = 100000;
// A swap is a drag this far: past the level's threshold of 35 points.
constexpr float kSwapDrag = 36;

// A touch at `p` (design points), down and up, as a finger's tap.
void tap(engine::Vec2 p) {
    engine::TouchDispatcher& touches = engine::Director::getInstance().getTouchDispatcher();
    touches.touchesBegan({{0, p}});
    touches.touchesEnded({{0, p}});
}

bool onScreen(const engine::Rect& box) {
    engine::Size screen = engine::Director::getInstance().getVisibleSize();
    return box.size.width > 0 && box.size.height > 0 && box.origin.x < screen.width &&
           box.origin.y < screen.height && box.origin.x + box.size.width > 0 &&
           box.origin.y + box.size.height > 0;
}

// What a key can press under `node`, in tree order: buttons, menu items, and the unlocked levels
// on the map's page in view.
void collect(engine::Node* node, std::vector<engine::Node*>& out) {
    if (!node->isVisible()) return;
    if (auto* button = dynamic_cast<engine::ControlButton*>(node)) {
        if (button->isEnabled() && isShown(*button) && onScreen(worldBox(*button)))
            out.push_back(button);
        return;
    }
    if (auto* item = dynamic_cast<engine::MenuItem*>(node)) {
        if (item->isEnabled() && isShown(*item) && onScreen(worldBox(*item))) out.push_back(item);
        return;
    }
    if (auto* level = dynamic_cast<LsTouch*>(node)) {
        if (level->getEventId() + 1 <= data::GameData::getInstance()->getMaxLevel() &&
            isShown(*level) && onScreen(worldBox(*level)))
            out.push_back(level);
        return;
    }
    for (const auto& child : node->getChildren()) collect(child.get(), out);
}

GameScene* runningLevel() {
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (!scene) return nullptr;
    for (const auto& child : scene->getChildren())
        if (auto* level = dynamic_cast<GameScene*>(child.get())) return level;
    return nullptr;
}

// Where the keys go when no level board takes them: the topmost dialog, else the screen.
engine::Node* keyRoot() {
    auto dialogs = openDialogs();
    if (!dialogs.empty()) return dialogs.back();
    if (ui::ScreenLayer* screen = runningScreen()) return screen;
    return engine::Director::getInstance().getRunningScene();
}

engine::Vec2 centreOf(const engine::Node& node) {
    engine::Rect box = worldBox(node);
    return {box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2};
}

}  // namespace

void KeyboardNavigator::install() {
    engine::KeypadDispatcher& keys = engine::Director::getInstance().getKeypadDispatcher();
    keys.removeDelegate(&g_navigator);
    keys.addDelegate(&g_navigator);
    g_installed = true;
}

void KeyboardNavigator::uninstall() {
    if (!g_installed) return;
    engine::Director::getInstance().getKeypadDispatcher().removeDelegate(&g_navigator);
    g_navigator.clearMark();
    g_navigator.marker_ = nullptr;
    g_navigator.cursor_ = nullptr;
    g_navigator.root_ = nullptr;
    g_navigator.picked_ = g_navigator.onButtons_ = false;
    g_installed = false;
}

bool KeyboardNavigator::keyPressed(const engine::KeyEvent& key) {
    // An open dialog takes Escape, so nothing beneath it hears a back key: a level would open a
    // second settings dialog, the map leave for the title. Its own buttons close it.
    if (key.code == KeyCode::Escape) return !openDialogs().empty();
    GameScene* level = runningLevel();
    engine::Node* root = keyRoot();
    if (level && openDialogs().empty()) return levelKey(*level, key);
    if (cursor_) cursor_->setVisible(false);
    return root && buttonKey(*root, key, false);
}

bool KeyboardNavigator::levelKey(GameScene& level, const engine::KeyEvent& key) {
    if (onButtons_ && root_.get() == &level) {
        if (buttonKey(level, key, true)) return true;
        // Past the last or the first button: back to the board.
        onButtons_ = false;
        clearMark();
        showCursor(level);
        return true;
    }
    onButtons_ = false;
    if (key.code == KeyCode::Tab) {
        if (cursor_) cursor_->setVisible(false);
        picked_ = false;
        root_ = nullptr;
        onButtons_ = buttonKey(level, key, true);
        if (!onButtons_) showCursor(level);
        return true;
    }
    clearMark();
    int dx = 0, dy = 0;
    switch (key.code) {
        case KeyCode::Left:
            dx = -1;
            break;
        case KeyCode::Right:
            dx = 1;
            break;
        case KeyCode::Up:
            dy = 1;
            break;
        case KeyCode::Down:
            dy = -1;
            break;
        case KeyCode::Enter:
        case KeyCode::Space:
            break;
        default:
            return false;
    }
    // The first key of a level, or the first after the buttons or a dialog, shows the cursor.
    if (!cursor_ || !cursor_->isRunning() || cursor_->getParent() != level.pieceLayer.get()) {
        cursorX_ = 4;
        cursorY_ = 4;
        picked_ = false;
        showCursor(level);
        return true;
    }
    if (!cursor_->isVisible()) {
        showCursor(level);
        return true;
    }
    const engine::Vec2 at =
        level.pieceLayer->convertToWorldSpace(GameScene::xyToBoxPos(cursorX_, cursorY_));
    if (dx || dy) {
        if (picked_) {
            // The drag a finger makes from the picked piece towards its neighbour (screen points).
            const engine::Vec2 to{at.x + static_cast<float>(dx) * kSwapDrag,
                                  at.y + static_cast<float>(dy) * kSwapDrag};
            engine::TouchDispatcher& touches = engine::Director::getInstance().getTouchDispatcher();
            touches.touchesBegan({{0, at}});
            touches.touchesMoved({{0, to}});
            touches.touchesEnded({{0, to}});
            picked_ = false;
        }
        moveCursor(level, dx, dy);
    } else if (picked_) {
        picked_ = false;
    } else {
        // As a touch there: an armed booster acts on the piece, else the piece is picked.
        const bool boosterArmed = level.m_propType != 0;
        tap(at);
        play::Candy* piece = level.candyAt(cursorX_, cursorY_);
        picked_ = !boosterArmed && level.isInputAccepted() && piece && piece->piece().canMove();
    }
    showCursor(level);
    return true;
}

bool KeyboardNavigator::buttonKey(engine::Node& root, const engine::KeyEvent& key,
                                  bool wrapToBoard) {
    if (root_.get() != &root) {
        root_ = &root;
        focused_ = nullptr;
        focusIndex_ = -1;
    }
    std::vector<engine::Node*> targets;
    collect(&root, targets);
    auto at = std::find(targets.begin(), targets.end(), focused_.get());
    const bool hasFocus = at != targets.end();
    int step = 0;
    switch (key.code) {
        case KeyCode::Tab:
            step = key.shift ? -1 : 1;
            break;
        case KeyCode::Left:
        case KeyCode::Up:
            step = -1;
            break;
        case KeyCode::Right:
        case KeyCode::Down:
            step = 1;
            break;
        case KeyCode::Enter:
        case KeyCode::Space:
            if (!hasFocus) {
                // The first press only shows where the keys are.
                if (targets.empty()) return false;
                mark(targets.front());
                return true;
            }
            {
                engine::RefPtr<engine::Node> pressed = focused_;
                tap(centreOf(*pressed));
            }
            return true;
        case KeyCode::Escape:
            return false;
    }
    if (targets.empty()) return false;
    // A marked button that went away (disabled once pressed) leaves its place in the order.
    int index = hasFocus           ? static_cast<int>(at - targets.begin()) + step
                : focusIndex_ >= 0 ? focusIndex_ + (step > 0 ? 0 : -1)
                : step > 0         ? 0
                                   : static_cast<int>(targets.size()) - 1;
    if (index < 0 || index >= static_cast<int>(targets.size())) {
        if (wrapToBoard) return false;
        index = (index + static_cast<int>(targets.size())) % static_cast<int>(targets.size());
    }
    focusIndex_ = index;
    mark(targets[static_cast<size_t>(index)]);
    return true;
}

void KeyboardNavigator::moveCursor(GameScene& level, int dx, int dy) {
    // Past holes to the next cell of the board in that direction; at the edge it stays.
    int x = cursorX_, y = cursorY_;
    do {
        x += dx;
        y += dy;
        if (!GameScene::isValidXY(x, y)) return;
    } while (!level.isValidCandyXY(x, y));
    cursorX_ = x;
    cursorY_ = y;
}

void KeyboardNavigator::showCursor(GameScene& level) {
    if (!level.pieceLayer) return;
    if (!cursor_ || cursor_->getParent() != level.pieceLayer.get()) {
        cursor_ = FocusFrame::create();
        level.pieceLayer->addChild(cursor_, kMarkZ);
    }
    // A cell is 35 x 35 in the piece layer, centred on its position.
    cursor_->setFrame({35, 35}, picked_ ? FocusFrame::Look::Picked : FocusFrame::Look::Focus);
    engine::Vec2 centre = GameScene::xyToBoxPos(cursorX_, cursorY_);
    cursor_->setPosition({centre.x - 17.5f, centre.y - 17.5f});
    cursor_->setVisible(true);
}

void KeyboardNavigator::mark(engine::Node* target) {
    focused_ = target;
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (!scene) return;
    if (!marker_ || marker_->getParent() != scene) {
        if (marker_) marker_->removeFromParent();
        marker_ = FocusFrame::create();
        scene->addChild(marker_, kMarkZ);
    }
    marker_->follow(focused_);
}

void KeyboardNavigator::clearMark() {
    focused_ = nullptr;
    focusIndex_ = -1;
    if (marker_) {
        marker_->follow(nullptr);
        marker_->setVisible(false);
    }
}

}  // namespace screens
