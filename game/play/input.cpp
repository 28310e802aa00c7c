// The player's touches on the board: a touch selects a piece (or applies an armed booster), a
// drag past 35 points swaps it with its neighbour, horizontal before vertical. Also the back key
// and leaving the level.
#include <cmath>
#include <string>

#include "engine/base/log.h"
#include "play/game_scene.h"
#include "play/level_end.h"
#include "play/scene_dialogs.h"
#include "services/analytics.h"

namespace play {

using engine::Vec2;

namespace {

// How far a drag must go, in screen points whatever the board's scale, before it swaps.
constexpr float kDragThreshold = 35.0f;

}  // namespace

void GameScene::touchesBegan(const std::vector<engine::Touch*>& touches) {
    ELOGD("GameScene", "touchesBegan hasShowIn: %d, isFinish: %d, poping: %d, lefttime: %d",
          hasShowIn ? 1 : 0, isFinish ? 1 : 0, poping ? 1 : 0, lefttime);
    if (!hasShowIn || poping || isFinish || lefttime <= 0 || touches.empty() || !levelItem) return;
    Vec2 pos = touches.front()->getLocation();
    ELOGD("GameScene", "touchesBegan pos: %f, %f", static_cast<double>(pos.x),
          static_cast<double>(pos.y));

    // Rounded down, not towards zero: a touch just left of or below the board is off it, not in
    // its first column or row.
    Vec2 o = boardOrigin();
    float cell = kCellSize * boardScale();
    int x = static_cast<int>(std::floor((pos.x - o.x) / cell));
    int y = static_cast<int>(std::floor((pos.y - o.y) / cell));
    ELOGD("GameScene", "processClick x: %d, y: %d", x, y);
    if (!isValidXY(x, y)) return;
    touchCandy = candies[x][y];
    if (!touchCandy) return;
    ELOGD("GameScene", "touchCandy: x: %d, y :%d, m_propType: %d", touchCandy->getX(),
          touchCandy->getY(), m_propType);

    if (m_propType == 1 && !touchCandy->isTransportType()) {
        if (!chargeBooster(1)) {
            touchCandy = nullptr;
            return;
        }
        ELOGD("GameScene", "PROP_HAMMER");
        cancelPromptCandys();
        poping = true;
        removeCandy(x, y);
        // The hammer stays armed until the settle step, which then runs its end-of-level checks.
        clearResult(0);
        touchCandy = nullptr;
        updatePropButtonEnable(1, true);
        GAItem::onUse("hammer", 1);
    } else if (m_propType == 2 && touchCandy->isBasicType() && touchCandy->power == POWER_NONE) {
        if (!chargeBooster(2)) {
            touchCandy = nullptr;
            return;
        }
        ELOGD("GameScene", "PROP_FRUIT");
        touchCandy->setType(touchCandy->type, POWER_H);
        touchCandy = nullptr;
        m_propType = 0;
        showArmedBooster();
        updatePropButtonEnable(2, true);
        GAItem::onUse("fruit", 1);
    }
}

void GameScene::touchesMoved(const std::vector<engine::Touch*>& touches) {
    ELOGD("GameScene", "touchesMoved hasShowIn: %d, isFinish: %d, poping: %d, lefttime: %d",
          hasShowIn ? 1 : 0, isFinish ? 1 : 0, poping ? 1 : 0, lefttime);
    if (!hasShowIn || !touchCandy || touchCandy->isMoving || poping || isFinish || lefttime <= 0 ||
        touches.empty())
        return;
    if (!isObjectValid(touchCandy.get()) || !touchCandy->canMove()) return;

    engine::Touch* touch = touches.front();
    Vec2 d = touch->getLocation() - touch->getStartLocation();
    int dx = 0, dy = 0;
    if (d.x > kDragThreshold) {
        ELOGD("GameScene", "move right");
        dx = 1;
    } else if (d.x < -kDragThreshold) {
        ELOGD("GameScene", "move left");
        dx = -1;
    } else if (d.y > kDragThreshold) {
        ELOGD("GameScene", "move up");
        dy = 1;
    } else if (d.y < -kDragThreshold) {
        ELOGD("GameScene", "move down");
        dy = -1;
    } else {
        return;
    }
    int nx = touchCandy->getX() + dx, ny = touchCandy->getY() + dy;
    if (!isValidXY(nx, ny) || !candies[nx][ny]) return;
    swapCandy(touchCandy.get(), candies[nx][ny].get(), false);
}

void GameScene::touchesEnded(const std::vector<engine::Touch*>&) {
    touchCandy = nullptr;
}

void GameScene::touchesCancelled(const std::vector<engine::Touch*>&) {
    touchCandy = nullptr;
}

void GameScene::keyBackClicked() {
    ELOGD("GameScene", "keyBackClicked");
    engine::Layer::keyBackClicked();
    SceneDialogs::get().openSettings(*this);
}

void GameScene::onBack() {
    if (levelStarted) {
        levelEndDialogs().openContinue(*this, 1, getLevelState());
        int level = levelNumber();
        GAMission::onFailed("level" + std::to_string(level), "quit");
        GAMission::onFailed("mission" + std::to_string(level), "quit");
        return;
    }
    // Nothing has been spent yet: straight back to the map.
    SceneDialogs::get().showLevelMap();
}

}  // namespace play
