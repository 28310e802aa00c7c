// Score and its display.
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

}  // namespace candymode
