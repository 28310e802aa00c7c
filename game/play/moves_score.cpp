// Moves or seconds, score and progress, goals, the end decision and what a result changes.
#include <algorithm>

#include "board/game_scene.h"
#include "shell/label_text.h"

namespace candymode {

void GameScene::addScore(int points) {
    score += points;
    updateScore();
}

void GameScene::updateScore() {
    setLabelFormat(lbScore.get(), "%d", score);
    if (!progressBar || !levelItem) return;
    double full = levelItem->threestar * 1.1;
    double percent = full > 0 ? static_cast<double>(score * 100) / full : 0;
    progressBar->setPercentage(static_cast<float>(std::clamp(percent, 0.0, 100.0)));
}

// Placeholders until level play is built.
void GameScene::removeStep() {
    if (leftStep > 0) --leftStep;
    setLabelFormat(lbLeftStep.get(), "%d", leftStep);
}
void GameScene::addStep(int n) { leftStep += n; }
void GameScene::onUpdate(float) {}
bool GameScene::judgeFinish() { return false; }
void GameScene::showFinishBar(bool) {}
void GameScene::onShowFinishBar(engine::Node*, bool) {}
void GameScene::stageWin() {}
void GameScene::stageFail() {}
LevelState* GameScene::getLevelState() {
    if (!levelStateRecord) levelStateRecord = std::make_unique<LevelState>();
    return levelStateRecord.get();
}

}  // namespace candymode
