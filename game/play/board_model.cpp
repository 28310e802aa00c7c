/*
 * Places pieces on the board, takes them off and writes the goal counters. The board is held
 * twice, as piece data in pieces_ and as Candy objects in views_; addCandy and takeOffCell change
 * both through listInCell so that they agree.
 */
#include <cstdio>

#include "base/label_text.h"
#include "play/game_scene.h"

namespace play {

using engine::RefPtr;

engine::Vec2 GameScene::xyToBoxPos(int x, int y) {
    // The centre of the cell, not its corner: cell (2, 0) gives (87.5, 17.5). The board frame adds
    // half of kCellSize to these centres, so 35 has to match it.
    double cx = (x + 0.5) * 35.0;
    double cy = (y + 0.5) * 35.0;
    return {static_cast<float>(cx), static_cast<float>(cy)};
}

void GameScene::addCandy(int x, int y, int type, int power, int countdown) {
    // An occupied cell keeps its piece; to replace one, call takeOffCell first.
    if (!isValidXY(x, y) || views_[x][y]) return;
    RefPtr<Candy> candy = Candy::create(type, power);
    if (!candy) return;
    candy->setCell(x, y);
    candy->setCountDown(countdown);
    candy->setPosition(xyToBoxPos(x, y));
    if (pieceLayer) candy->showOn(*pieceLayer);
    listInCell(x, y, candy);
}

void GameScene::takeOffCell(int x, int y) {
    if (!isValidXY(x, y)) return;
    // This reference keeps the piece alive once listInCell has dropped the one in views_, so
    // leaveLayer can still be called.
    if (RefPtr<Candy> old = views_[x][y]) {
        listInCell(x, y, nullptr);
        old->leaveLayer();
    }
}

// Indexes without a range check, so callers must pass a valid cell. A null candy empties the cell
// in both places.
void GameScene::listInCell(int x, int y, const RefPtr<Candy>& candy) {
    pieces_.list(x, y, candy ? candy->pieceHandle() : nullptr);
    views_[x][y] = candy;
}

namespace {
engine::Node* child(engine::Node* panel, int tag) {
    return panel ? panel->getChildByTag(tag) : nullptr;
}
}  // namespace

void GameScene::updateTargetShow() {
    // Clamped in goals_ itself, because the label shows total minus left: with 2 in total, -1 left
    // would read 3/2.
    if (goals_.fruitLeft[0] < 0) goals_.fruitLeft[0] = 0;
    if (goals_.fruitLeft[1] < 0) goals_.fruitLeft[1] = 0;
    if (!levelItem) return;
    switch (levelItem->stageType) {
        case data::LevelItem::kScore:
        case data::LevelItem::kTimed:
            base::setLabelFormat(child(layerTargetScore.get(), 0), "%d", levelItem->onestar);
            break;
        case data::LevelItem::kIce:
            base::setLabelFormat(child(layerTargetIce.get(), 0), "%d/%d",
                                 goals_.iceTotal - goals_.iceLeft, goals_.iceTotal);
            break;
        case data::LevelItem::kFruit:
            base::setLabelFormat(child(layerTargetFruit.get(), 1), "%d/%d",
                                 goals_.fruitTotal[0] - goals_.fruitLeft[0], goals_.fruitTotal[0]);
            base::setLabelFormat(child(layerTargetFruit.get(), 3), "%d/%d",
                                 goals_.fruitTotal[1] - goals_.fruitLeft[1], goals_.fruitTotal[1]);
            break;
        case data::LevelItem::kCollect:
            // The three labels have tags 1, 3 and 5. Here only the shown number stops at 0;
            // targetLeft keeps its value.
            for (int i = 0; i < 3; ++i)
                base::setLabelFormat(child(layerTargetRation.get(), 2 * i + 1), "%d",
                                     goals_.targetLeft[i] < 0 ? 0 : goals_.targetLeft[i]);
            break;
        default:
            break;
    }
    showGoalTicks();
}

}  // namespace play
