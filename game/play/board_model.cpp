#include <cstdio>

#include "base/label_text.h"
#include "play/game_scene.h"

namespace play {

using engine::RefPtr;

engine::Vec2 GameScene::xyToBoxPos(int x, int y) {
    double cx = (x + 0.5) * 35.0;
    double cy = (y + 0.5) * 35.0;
    return {static_cast<float>(cx), static_cast<float>(cy)};
}

void GameScene::addCandy(int x, int y, int type, int power, int countdown) {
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
    if (RefPtr<Candy> old = views_[x][y]) {
        listInCell(x, y, nullptr);
        old->leaveLayer();
    }
}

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
    if (leftFruit[0] < 0) leftFruit[0] = 0;
    if (leftFruit[1] < 0) leftFruit[1] = 0;
    if (!levelItem) return;
    switch (levelItem->stageType) {
        case data::LevelItem::kScore:
        case data::LevelItem::kTimed:
            setLabelFormat(child(layerTargetScore.get(), 0), "%d", levelItem->onestar);
            break;
        case data::LevelItem::kIce:
            setLabelFormat(child(layerTargetIce.get(), 0), "%d/%d", totalJelly - leftJelly,
                           totalJelly);
            break;
        case data::LevelItem::kFruit:
            setLabelFormat(child(layerTargetFruit.get(), 1), "%d/%d", totalFruit[0] - leftFruit[0],
                           totalFruit[0]);
            setLabelFormat(child(layerTargetFruit.get(), 3), "%d/%d", totalFruit[1] - leftFruit[1],
                           totalFruit[1]);
            break;
        case data::LevelItem::kCollect:
            for (int i = 0; i < 3; ++i)
                setLabelFormat(child(layerTargetRation.get(), 2 * i + 1), "%d",
                               leftTarget[i] < 0 ? 0 : leftTarget[i]);
            break;
        default:
            break;
    }
    showGoalTicks();
}

}  // namespace play
