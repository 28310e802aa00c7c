// Entering the level scene: the board slides in, the intro banner names the goal, and when it
// has gone input opens, the first hint is armed and a guided level starts its tutorial.
#include <cstdio>
#include <string>

#include "base/localized_string.h"
#include "base/string_utils.h"
#include "board/move_search.h"
#include "board/swap_outcome.h"
#include "data/game_data.h"
#include "engine/base/log.h"
#include "engine/scene/actions.h"
#include "engine/scene/director.h"
#include "play/game_scene.h"
#include "play/guide_table.h"
#include "services/sound.h"

namespace play {

using engine::RefPtr;
using engine::Vec2;

namespace {
constexpr float kSlideSeconds = 0.5f;
// The goal banner: a short wait while the board slides in, in, shown, out. Input opens when it
// has gone, under two seconds after Play.
constexpr float kBannerWait = 0.2f, kBannerIn = 0.35f, kBannerShown = 1.0f, kBannerOut = 0.3f;
constexpr float kIntroSeconds = kBannerWait + kBannerIn + kBannerShown + kBannerOut;
constexpr int kGuideZ = 100;

// The goal text of the score kind carries the threshold. The text comes from a strings file, so
// it is never used as a printf format: only its first "%d" is replaced.
std::string withNumber(const std::string& text, int n) {
    std::string out = text;
    if (auto at = out.find("%d"); at != std::string::npos) out.replace(at, 2, std::to_string(n));
    return out;
}

std::string goalText(const data::LevelItem& level) {
    switch (level.stageType) {
        case data::LevelItem::kScore:
            return withNumber(base::LocalizedString("game_ts_score", ""), level.onestar);
        case data::LevelItem::kIce:
            return base::LocalizedString("game_ts_ice", "");
        case data::LevelItem::kFruit:
            return base::LocalizedString("game_ts_trans", "");
        case data::LevelItem::kCollect:
            return base::LocalizedString("game_ts_fruit", "");
        default:
            return "";
    }
}

}  // namespace

float GameScene::boardScale() const {
    return bottomLayer ? bottomLayer->getScale() : 1.0f;
}

Vec2 GameScene::boardOrigin() const {
    if (!bottomLayer) return {};
    float s = boardScale();
    engine::Size size = bottomLayer->getContentSize();
    Vec2 p = bottomLayer->getPosition();
    return {p.x - size.width * s / 2, p.y - size.height * s / 2};
}

void GameScene::onEnter() {
    engine::Layer::onEnter();
    ELOGD("GameScene", "onEnter");
    services::playMusicIfOn("sounds/bg2.mp3");
    if (!levelItem || !bottomLayer || !boardClip) return;

    engine::Size win = engine::Director::getInstance().getVisibleSize();
    Vec2 home = bottomLayer->getPosition();
    bottomLayer->setPositionX(320);
    bottomLayer->runAction(engine::MoveTo::create(kSlideSeconds, home));
    boardClip->setPositionX(320);
    boardClip->runAction(engine::MoveTo::create(kSlideSeconds, home));

    RefPtr<engine::Sprite> banner =
        engine::Sprite::create(base::formatInt("share/ts%d.png", levelItem->stageType));
    if (!banner || !overlayLayer) {
        // Without its picture the intro still ends, or the level would never take input.
        scheduleOnce([this](float) { onShowIn(nullptr); }, kIntroSeconds, "onShowIn");
        return;
    }
    engine::Size bs = banner->getContentSize();
    Vec2 start(win.width / 2, win.height + bs.height);
    banner->setPosition(start);
    RefPtr<GameScene> self(this);
    banner->runAction(engine::Sequence::create(
        {engine::DelayTime::create(kBannerWait),
         engine::MoveTo::create(kBannerIn, Vec2(win.width / 2, win.height / 2)),
         engine::DelayTime::create(kBannerShown), engine::MoveTo::create(kBannerOut, start),
         engine::CallFunc::create([self](engine::Node* node) { self->onShowIn(node); })}));

    if (RefPtr<engine::Sprite> icon =
            engine::Sprite::create(base::formatInt("share/tsicon%d.png", levelItem->stageType))) {
        icon->setPosition(50, bs.height / 2);
        icon->runAction(
            engine::Sequence::create({engine::DelayTime::create(kBannerWait + kBannerIn),
                                      engine::Blink::create(kBannerShown * 0.8f, 2)}));
        banner->addChild(icon);
    }
    if (RefPtr<engine::LabelBMFont> text =
            engine::LabelBMFont::create(goalText(*levelItem), "font/font_banner.fnt")) {
        text->setPosition(bs.width / 2 + 10, bs.height / 2);
        banner->addChild(text);
    }
    overlayLayer->addChild(banner);
}

void GameScene::onExit() {
    engine::Layer::onExit();
    ELOGD("GameScene", "onExit");
}

void GameScene::onShowIn(engine::Node* banner) {
    if (banner) banner->removeFromParent();
    findSolutionRetry();
    hasShowIn = true;
    int level = levelNumber();
    if (data::GameData::getInstance()->getGuideLevel() < level && level <= kGuideCount)
        showGuideLayer(level);
    if (levelItem && levelItem->stageType == data::LevelItem::kTimed)
        schedule([this](float dt) { onUpdate(dt); }, 1.0f, kClockKey);
}

void GameScene::showGuideLayer(int id) {
    RefPtr<GuideLayer> guide = GuideLayer::create(id, boardScale(), boardOrigin(), kCellSize);
    if (!guide) return;
    // One guide at a time: a booster introduction replaces a level guide that may still be on
    // screen (ended but not yet removed), so the old one must not stay behind.
    if (guideLayer) guideLayer->removeFromParent();
    guideLayer = nullptr;
    // A guide without steps ends at creation; there is nothing to show or to remove later.
    if (!guide->guiding) return;
    guideLayer = guide;
    guide->moveWorks = [this](const GuideItem& step) { return guideMoveWorks(step); };
    if (id < 1001) {
        // A tutorial the player has been through is not forced on them again, won or not.
        guide->onFinished = [id] {
            data::GameData* profile = data::GameData::getInstance();
            if (profile->getGuideLevel() < id) profile->setGuideLevel(id);
        };
    }
    // Above the board and its banners, below the dialogs (z 200), which must never be covered.
    addChild(guide, kGuideZ);
    guide->refreshTip();
    // The hand shows the move; the hint armed before it would point elsewhere.
    if (guideShowsMove()) cancelPromptCandys();
}

bool GameScene::guideMoveWorks(const GuideItem& step) const {
    const board::CellPos from{step.handX, step.handY};
    const board::CellPos to{step.handX + (step.handState == 1 ? 1 : 0),
                            step.handY + (step.handState == 2 ? 1 : 0)};
    const board::Occupants pieces = occupants();
    auto movable = [&](board::CellPos c) {
        if (!isValidCandyXY(c.x, c.y)) return false;
        const board::Occupant& o = pieces[size_t(c.x)][size_t(c.y)];
        return o.placed && o.piece.canMove();
    };
    if (!movable(from) || !movable(to)) return false;
    // Two specials combine and a colour bomb takes a colour, with or without a line.
    if (board::swapOutcome(pieces[size_t(from.x)][size_t(from.y)].piece,
                           pieces[size_t(to.x)][size_t(to.y)].piece) != board::SwapOutcome::Lines)
        return true;
    return board::rateMove(cells(), pieces, from, to) > 0;
}

void GameScene::onGuidedLevelWon() {
    int level = levelNumber();
    if (!hasGuide(level)) return;
    data::GameData* profile = data::GameData::getInstance();
    if (profile->getGuideLevel() < level) profile->setGuideLevel(level);
}

}  // namespace play
