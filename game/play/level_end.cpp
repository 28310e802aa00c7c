// The end decision of a level, the result banner, what a result changes in the profile, and the
// seam to the dialogs that close the level.
#include "play/level_end.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/localized_string.h"
#include "base/string_utils.h"
#include "board/level_judgement.h"
#include "data/game_data.h"
#include "engine/base/log.h"
#include "engine/scene/actions.h"
#include "engine/scene/director.h"
#include "play/game_scene.h"
#include "services/analytics.h"
#include "services/sound.h"

namespace play {

namespace {
// Stands in for the dialogs until the screens provide them: logs and records what would open.
class RecordingLevelEndDialogs : public LevelEndDialogs {
public:
    void openWin(GameScene& scene, int coins) override {
        ELOGI("GameScene", "stageWin coins: %d", coins);
        scene.openedDialogs.push_back({kWinDialog, coins});
    }
    void openFail(GameScene& scene) override {
        ELOGI("GameScene", "stageFail");
        scene.openedDialogs.push_back({kFailDialog, 0});
    }
    void openContinue(GameScene& scene, int type, board::LevelState*) override {
        ELOGI("GameScene", "continue type: %d", type);
        scene.openedDialogs.push_back({kContinueDialog, type});
    }
};

std::unique_ptr<LevelEndDialogs>& installedDialogs() {
    static std::unique_ptr<LevelEndDialogs> dialogs;
    return dialogs;
}

}  // namespace

LevelEndDialogs& levelEndDialogs() {
    static RecordingLevelEndDialogs standIn;
    if (installedDialogs()) return *installedDialogs();
    return standIn;
}

void setLevelEndDialogs(std::unique_ptr<LevelEndDialogs> dialogs) {
    installedDialogs() = std::move(dialogs);
}

bool GameScene::judgeFinish() {
    if (finishJudged) return true;
    if (!levelItem) return false;
    const int kind = levelKind();
    bool over = kind == data::LevelItem::kTimed ? timeRanOut() : goals_.movesLeft <= 0;
    if (!over) return false;
    isFinish = true;
    finishJudged = true;

    const bool win = board::goalsMet(*levelItem, goals_);
    const int stars = board::starsForScore(*levelItem, goals_.score);

    const int level = levelNumber();
    std::string eventId = base::formatInt("game_finish_score_%d", level);
    ELOGD("GameScene", "eventId: %s", eventId.c_str());
    services::analytics::EventParams params{{"__ct__", base::formatInt("%d", goals_.score)},
                                            {"success", win ? "true" : "false"},
                                            {"step", base::formatInt("%d", usedStepCount)},
                                            {"prop", base::formatInt("%d", usedPropCount)},
                                            {"star", base::formatInt("%d", stars)}};
    services::analytics::logEvent(eventId, params);

    data::GameData* profile = data::GameData::getInstance();
    if (win) {
        {
            // Everything a win stores, its coins too, in one commit: a kill during the banner
            // keeps the whole win or none of it, never the unlock without its reward.
            data::GameData::Change change;
            // The life taken by the first swap of the newest level comes back.
            if (level == profile->getMaxLevel()) profile->addLifeCount(1);
            profile->updateLifeCount();
            if (profile->getMaxLevel() < level + 1) {
                profile->setMaxLevel(level + 1);
                services::analytics::GAAccount::setAccount(
                    services::analytics::GAService::getDeviceId());
                services::analytics::GAAccount::setLevel(level + 1);
            }
            int previousBest = profile->getLevelMaxScore(level);
            beatBest = previousBest > 0 && goals_.score > previousBest;
            if (goals_.score > previousBest) profile->setLevelMaxScore(level, goals_.score);
            // A finished tutorial is not forced on the player again.
            onGuidedLevelWon();
            // More coins for levels with more colours, and for more pieces taken off; at least
            // one. Shown by stageWin after the banner.
            winCoins = std::max(1, std::min(4 - std::abs(colorCount - 6), removedCount / 100));
            profile->addCoinsCount(winCoins);
        }
        showFinishBar(true);
    } else {
        // From level 5 on a loss first offers more moves; the banner comes from that dialog.
        if (level > 4) {
            levelEndDialogs().openContinue(*this, 2, getLevelState());
        } else {
            showFinishBar(false);
        }
        params.clear();
        params["level"] = base::formatInt("%d", level);
        services::analytics::logEvent("game_finish_fail", params);
        services::analytics::GAMission::onFailed(base::formatInt("mission%d", level), "fail");
    }
    return true;
}

void GameScene::showFinishBar(bool win) {
    isFinish = true;
    // The level has ended, whoever ended it: the clock must not judge it again.
    unschedule(kClockKey);
    timeUpSettlePending_ = false;
    services::playMusicIfOn(win ? "sounds/win.wav" : "sounds/fail.wav", false);

    engine::RefPtr<engine::Sprite> bar =
        engine::Sprite::create(win ? "share/levelcomplete.png" : "share/levelfailed.png");
    if (!bar) {
        // Without its picture the banner is skipped; the level still reaches its dialog.
        ELOGE("GameScene", "result banner picture missing");
        win ? stageWin() : stageFail();
        return;
    }
    engine::Size screen = engine::Director::getInstance().getVisibleSize();
    engine::Size size = bar->getContentSize();
    engine::Vec2 above(screen.width / 2, screen.height + size.height);
    bar->setPosition(above);
    bar->setName("resultBanner");
    if (win) addRibbonStars(*bar);

    if (engine::RefPtr<engine::LabelBMFont> text = engine::LabelBMFont::create(
            base::LocalizedString(win ? "ts_level_complete" : "ts_level_fail", ""),
            win ? "font/font_success.fnt" : "font/font_fail.fnt")) {
        text->setScale(base::stringsLanguage() == "zh" ? 0.8f : 0.6f);
        text->setPosition(size.width / 2, size.height / 2);
        bar->addChild(text);
    }

    bar->runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.5f),
         engine::MoveTo::create(0.5f, {screen.width / 2, screen.height / 2}),
         engine::DelayTime::create(2.0f), engine::MoveTo::create(0.5f, above),
         engine::CallFunc::create(
             [this, win](engine::Node* node) { onShowFinishBar(node, win); })}));
    (overlayLayer ? static_cast<engine::Node*>(overlayLayer.get()) : this)->addChild(bar);
}

// The stars this score earned, lit, and the others unlit, above the ribbon.
void GameScene::addRibbonStars(engine::Node& bar) {
    if (!levelItem) return;
    const int stars = board::starsForScore(*levelItem, goals_.score);
    const float height = bar.getContentSize().height, middle = bar.getContentSize().width / 2;
    for (int i = 0; i < 3; ++i) {
        engine::RefPtr<engine::Sprite> star = engine::Sprite::createWithSpriteFrameName(
            i < stars ? "images/dxx2.png" : "images/dxx1.png");
        if (!star) continue;
        star->setName("ribbonStar");
        star->setPosition(middle + (i - 1) * 50.0f, height - (i == 1 ? 26.0f : 36.0f));
        star->setScale(i == 1 ? 1.7f : 1.35f);
        bar.addChild(star);
    }
}

void GameScene::onShowFinishBar(engine::Node* node, bool win) {
    engine::RefPtr<engine::Node> keep(node);
    if (node) node->removeFromParent();
    win ? stageWin() : stageFail();
}

void GameScene::stageWin() {
    // The coins were stored with the win by judgeFinish.
    int coins = winCoins;
    updateCoins();
    services::analytics::GAVirtualCurrency::onReward(coins, "过关奖励");
    levelEndDialogs().openWin(*this, coins);
    services::analytics::GAMission::onCompleted(base::formatInt("level%d", levelNumber()));
    services::analytics::GAMission::onCompleted(base::formatInt("mission%d", levelNumber()));
}

void GameScene::stageFail() {
    levelEndDialogs().openFail(*this);
    services::analytics::GAMission::onFailed(base::formatInt("level%d", levelNumber()), "fail");
}

}  // namespace play
