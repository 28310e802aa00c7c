// Moves or seconds, score and progress, the timed level's clock and the snapshot of the level.
#include <algorithm>

#include "base/label_text.h"
#include "engine/nodes/particle_system.h"
#include "play/game_scene.h"

namespace play {

namespace {
constexpr const char* kTimeUpKey = "settleAtTimeUp";
constexpr int kWarningTag = 1;
}  // namespace

void GameScene::removeStep() {
    if (guideLayer) guideLayer->hide();
    bool warn = false;
    if (levelKind() == data::LevelItem::kTimed) {
        warn = goals_.secondsLeft <= 10;
    } else {
        if (goals_.movesLeft <= 0) return;
        --goals_.movesLeft;
        base::setLabelFormat(lbLeftStep.get(), "%d", goals_.movesLeft);
        ++usedStepCount;
        warn = goals_.movesLeft <= 5;
    }
    if (!warn || !lbLeftStep || lbLeftStep->getChildByTag(kWarningTag)) return;
    // Stays until the scene ends, also after moves are bought.
    if (engine::RefPtr<engine::ParticleSystem> glow =
            engine::ParticleSystem::create("share/candy/share/particle/shengyukuang.plist")) {
        engine::Size size = lbLeftStep->getContentSize();
        glow->setPosition(size.width / 2, size.height / 2);
        glow->setTag(kWarningTag);
        lbLeftStep->addChild(glow);
    }
}

void GameScene::addStep(int n) {
    isFinish = false;
    finishJudged = false;
    ++addStepCount;
    if (levelKind() == data::LevelItem::kTimed) {
        // A continue in a timed level is worth ten seconds, whatever was asked for.
        goals_.secondsLeft += 10;
        timeUp_ = false;
        schedule([this](float dt) { onUpdate(dt); }, 1.0f, kClockKey);
    } else {
        goals_.movesLeft += n;
        base::setLabelFormat(lbLeftStep.get(), "%d", goals_.movesLeft);
    }
    findSolutionRetry();
}

void GameScene::addScore(int points) {
    goals_.score += points;
    updateScore();
}

void GameScene::updateScore() {
    base::setLabelFormat(lbScore.get(), "%d", goals_.score);
    updateStarMarkers();
    if (levelKind() == data::LevelItem::kScore || levelKind() == data::LevelItem::kTimed)
        showGoalTicks();
    if (!progressBar || !levelItem) return;
    // Full at 110 % of the three-star score; the star markers use the same scale.
    double full = levelItem->threestar * 1.1;
    double percent = full > 0 ? static_cast<double>(goals_.score * 100) / full : 0;
    progressBar->setPercentage(static_cast<float>(std::clamp(percent, 0.0, 100.0)));
}

void GameScene::onUpdate(float) {
    --goals_.secondsLeft;
    bool up = goals_.secondsLeft <= 0;
    if (up) {
        goals_.secondsLeft = 0;
        unschedule(kClockKey);
    }
    base::setLabelFormat(lbLeftStep.get(), "%02d:%02d", goals_.secondsLeft / 60,
                         goals_.secondsLeft % 60);
    if (up) onTimeUp();
}

// The settle handler goes past its "was a move counted" test only when a move changed
// goals_.movesLeft, which never happens in a timed level, or when the level is ending. So the end
// of the clock marks the level as ending (which also blocks input) and hands over to one settle:
// the settle of the move still running, or, when the board is still, one it calls itself. A move
// that is running without a settle to follow (a swap going back, a machine fading a piece) is
// waited for.
void GameScene::onTimeUp() {
    timeUp_ = true;
    isFinish = true;
    timeUpSettlePending_ = true;
    settleAtTimeUp();
}

void GameScene::settleAtTimeUp() {
    if (!timeUpSettlePending_) {
        unschedule(kTimeUpKey);
        return;
    }
    if (poping) {
        if (!isScheduled(kTimeUpKey)) schedule([this](float) { settleAtTimeUp(); }, 0, kTimeUpKey);
        return;
    }
    unschedule(kTimeUpKey);
    timeUpSettlePending_ = false;
    onHintHide(nullptr);
}

bool GameScene::timeRanOut() {
    if (levelKind() != data::LevelItem::kTimed) return false;
    if (timeUp_ && goals_.secondsLeft > 0) {
        // A +5-seconds piece cleared by the cascade that was running when the clock stopped.
        goals_.secondsLeft = 0;
        base::setLabelFormat(lbLeftStep.get(), "%02d:%02d", 0, 0);
    }
    return timeUp_ || goals_.secondsLeft <= 0;
}

board::LevelState* GameScene::getLevelState() {
    if (!levelStateRecord) levelStateRecord = std::make_unique<board::LevelState>();
    board::LevelState& s = *levelStateRecord;
    s.score = goals_.score;
    s.targetScore = levelItem ? levelItem->onestar : 0;
    s.jellyCleared = goals_.iceTotal - goals_.iceLeft;
    s.jellyTotal = goals_.iceTotal;
    for (int i = 0; i < 2; ++i) {
        s.fruitDone[i] = goals_.fruitTotal[i] - goals_.fruitLeft[i];
        s.fruitTotal[i] = goals_.fruitTotal[i];
    }
    s.levelType = levelKind();
    s.removedCount = removedCount;
    s.level = levelNumber();
    s.targetCount = levelItem ? std::clamp(levelItem->targetCount, 0, 4) : 0;
    // Slots beyond the level's targets keep what they held.
    for (int i = 0; i < s.targetCount; ++i) {
        s.targetLeft[i] = goals_.targetLeft[i];
        s.targetCode[i] = levelItem->targetCode[i];
    }
    s.addStepCount = addStepCount;
    return levelStateRecord.get();
}

}  // namespace play
