// The player's touches on the board: a touch takes a piece (or applies an armed booster), a
// drag of half a drawn cell swaps it with its neighbour along the drag's main direction, and a
// tap selects a piece, which a tap on a neighbour then swaps with. Also the back key and leaving
// the level.
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/base/log.h"
#include "engine/scene/actions.h"
#include "play/game_scene.h"
#include "play/level_end.h"
#include "play/scene_dialogs.h"
#include "services/analytics.h"

namespace play {

using engine::Vec2;

namespace {

// A drag swaps once it has gone this share of a cell as drawn; anything shorter is a tap, so a
// finger that twitches still selects.
constexpr float kDragShareOfCell = 0.5f;
constexpr float kSelectedScale = 1.15f;
constexpr float kSelectedPulseSeconds = 0.3f;

}  // namespace

float GameScene::dragThreshold() const {
    return kCellSize * boardScale() * kDragShareOfCell;
}

void GameScene::touchesBegan(const std::vector<engine::Touch*>& touches) {
    ELOGD("GameScene", "touchesBegan hasShowIn: %d, isFinish: %d, poping: %d, lefttime: %d",
          hasShowIn ? 1 : 0, isFinish ? 1 : 0, poping ? 1 : 0, goals_.secondsLeft);
    touchCandy = nullptr;
    touchSwapped = false;
    if (!isInputAccepted() || goals_.secondsLeft <= 0 || touches.empty()) return;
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
    touchCandy = candyAt(x, y);
    if (!touchCandy) return;
    ELOGD("GameScene", "touchCandy: x: %d, y :%d, m_propType: %d", touchCandy->getX(),
          touchCandy->getY(), m_propType);

    if (m_propType == 1 && !touchCandy->piece().isTransportType()) {
        if (!chargeBooster(1)) {
            touchCandy = nullptr;
            return;
        }
        ELOGD("GameScene", "PROP_HAMMER");
        clearSelection();
        cancelPromptCandys();
        poping = true;
        removeCandy(x, y);
        // The hammer stays armed until the settle step, which then runs its end-of-level checks.
        clearResult(0);
        touchCandy = nullptr;
        updatePropButtonEnable(1, true);
        services::analytics::GAItem::onUse("hammer", 1);
    } else if (m_propType == 2 && touchCandy->piece().isBasicType() &&
               touchCandy->piece().power == POWER_NONE) {
        if (!chargeBooster(2)) {
            touchCandy = nullptr;
            return;
        }
        ELOGD("GameScene", "PROP_FRUIT");
        clearSelection();
        touchCandy->setType(touchCandy->piece().type, POWER_H);
        touchCandy = nullptr;
        m_propType = 0;
        showArmedBooster();
        updatePropButtonEnable(2, true);
        services::analytics::GAItem::onUse("fruit", 1);
    }
}

void GameScene::touchesMoved(const std::vector<engine::Touch*>& touches) {
    ELOGD("GameScene", "touchesMoved hasShowIn: %d, isFinish: %d, poping: %d, lefttime: %d",
          hasShowIn ? 1 : 0, isFinish ? 1 : 0, poping ? 1 : 0, goals_.secondsLeft);
    if (!touchCandy || touchSwapped || !isInputAccepted() || goals_.secondsLeft <= 0 ||
        touches.empty())
        return;
    if (!isObjectValid(touchCandy.get()) || !touchCandy->piece().canMove()) return;

    engine::Touch* touch = touches.front();
    Vec2 d = touch->getLocation() - touch->getStartLocation();
    const float threshold = dragThreshold();
    int dx = 0, dy = 0;
    // Along the drag's main direction; a drag as far across as along goes sideways.
    if (std::fabs(d.x) >= std::fabs(d.y)) {
        if (std::fabs(d.x) < threshold) return;
        dx = d.x > 0 ? 1 : -1;
    } else {
        if (std::fabs(d.y) < threshold) return;
        dy = d.y > 0 ? 1 : -1;
    }
    ELOGD("GameScene", "move %s", dx > 0 ? "right" : dx < 0 ? "left" : dy > 0 ? "up" : "down");
    int nx = touchCandy->getX() + dx, ny = touchCandy->getY() + dy;
    // One swap per touch: the rest of this drag does nothing.
    touchSwapped = true;
    if (!isValidXY(nx, ny) || !candyAt(nx, ny)) return;
    clearSelection();
    swapCandy(touchCandy.get(), candyAt(nx, ny), false);
}

void GameScene::touchesEnded(const std::vector<engine::Touch*>&) {
    engine::RefPtr<Candy> tapped = touchCandy;
    touchCandy = nullptr;
    if (!touchSwapped && tapped) onPieceTapped(tapped.get());
    touchSwapped = false;
}

void GameScene::touchesCancelled(const std::vector<engine::Touch*>&) {
    touchCandy = nullptr;
    touchSwapped = false;
}

void GameScene::onPieceTapped(Candy* piece) {
    if (!isInputAccepted() || m_propType != 0 || !isObjectValid(piece)) return;
    engine::RefPtr<Candy> selected = selectedCandy;
    clearSelection();
    if (selected.get() == piece) return;  // a second tap on the selected piece lets it go
    if (isObjectValid(selected.get()) && selected->piece().canMove() && piece->piece().canMove() &&
        std::abs(selected->getX() - piece->getX()) + std::abs(selected->getY() - piece->getY()) ==
            1) {
        swapCandy(selected.get(), piece, false);
        return;
    }
    if (!piece->piece().canMove()) return;
    // Its own motion would fight the hint's on the same piece; the next settle arms a new hint.
    cancelPromptCandys();
    selectedCandy = piece;
    engine::RefPtr<engine::Action> pulse = engine::RepeatForever::create(
        engine::Sequence::create({engine::ScaleTo::create(kSelectedPulseSeconds, kSelectedScale),
                                  engine::ScaleTo::create(kSelectedPulseSeconds, 1.0f)}));
    pulse->setTag(kSelectedTag);
    piece->runAction(pulse);
}

void GameScene::clearSelection() {
    engine::RefPtr<Candy> selected = std::move(selectedCandy);
    selectedCandy = nullptr;
    if (!selected) return;
    selected->stopAllActionsByTag(kSelectedTag);
    selected->setScale(1.0f);
}

void GameScene::keyBackClicked() {
    ELOGD("GameScene", "keyBackClicked");
    engine::Layer::keyBackClicked();
    if (SceneDialogs::get().passBackToDialog(*this)) return;
    // A decided level has nothing to pause: its result is on its way.
    if (isFinish) return;
    SceneDialogs::get().openSettings(*this);
}

void GameScene::onBack() {
    if (isFinish) {
        // Decided already: a won level stays won, a lost one has its dialogs on the way.
        SceneDialogs::get().showLevelMap();
        return;
    }
    if (levelStarted) {
        levelEndDialogs().openContinue(*this, 1, getLevelState());
        int level = levelNumber();
        services::analytics::GAMission::onFailed("level" + std::to_string(level), "quit");
        services::analytics::GAMission::onFailed("mission" + std::to_string(level), "quit");
        return;
    }
    // Nothing has been spent yet: straight back to the map.
    SceneDialogs::get().showLevelMap();
}

}  // namespace play
