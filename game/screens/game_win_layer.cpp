/*
 * Presents a won level and pays for sharing it. onNodeLoaded() fills in what depends only on the
 * profile, while onEnter() needs the parent scene and the coin count from getLayer(), and queues
 * the timed star and coin animations. A share goes out through the host and comes back in
 * onUmShared(), for which the object is registered from its constructor to its destructor. The
 * buttons lead to another scene, except for sharing, which leaves the dialog open.
 */
#include "screens/game_win_layer.h"

#include "base/label_text.h"
#include "base/localized_string.h"
#include "board/level_judgement.h"
#include "data/candy_game_data.h"
#include "engine/nodes/particle_system.h"
#include "engine/scene/actions.h"
#include "engine/scene/director.h"
#include "play/game_scene.h"
#include "screens/level_layer.h"
#include "screens/stars.h"
#include "services/analytics.h"
#include "services/host_messages.h"
#include "services/online_config.h"
#include "services/sound.h"

namespace screens {

namespace {
// The dialog's buttons, by their tags in the UI file.
enum Button : int { kCloseButton = 0, kNextLevelButton = 1, kReplayButton = 2, kShareButton = 3 };
}  // namespace

using engine::RefPtr;

RefPtr<GameWinLayer> GameWinLayer::create() {
    return RefPtr<GameWinLayer>(new GameWinLayer());
}

GameWinLayer::GameWinLayer() {
    services::addShareCallback(this);
}

GameWinLayer::~GameWinLayer() {
    // The constructor registered a plain pointer, so it has to be withdrawn here or a late share
    // result would reach a destroyed object.
    services::removeShareCallback(this);
}

RefPtr<GameWinLayer> GameWinLayer::getLayer(int coins) {
    RefPtr<GameWinLayer> layer = GameWinLayerLoader::load();
    // The count has to be in place before the dialog enters a scene, because onEnter() schedules
    // one animation step per coin.
    if (layer) layer->coins = coins;
    return layer;
}

bool GameWinLayer::assignMember(const std::string& name, engine::Node* node) {
    using engine::ui::bindMember;
    return bindMember(name, node, "layerButtons", layerButtons) ||
           bindMember(name, node, "starLayer", starLayer) ||
           bindMember(name, node, "lbScore", lbScore) ||
           bindMember(name, node, "lbCoins", lbCoins) ||
           bindMember(name, node, "lbTitle", lbTitle) ||
           bindMember(name, node, "lbShareReward", lbShareReward) ||
           bindMember(name, node, "lbNewBest", lbNewBest);
}

engine::ControlHandler GameWinLayer::resolveControlHandler(const std::string& name) {
    return engine::ui::bindControlHandler(name, "onButtonClicked", this,
                                          &GameWinLayer::onButtonClicked);
}

void GameWinLayer::onNodeLoaded() {
    collectButtons(layerButtons.get(), ui::ButtonScheme::TwoStates);
    int level = data::GameData::getInstance()->getCurrentLevel();
    if (lbTitle) lbTitle->setString(ui::localizedWithNumber("game_win_level", level));
    // The share button promises its reward only while the level has not earned it.
    if (lbShareReward) {
        lbShareReward->setString(ui::localizedWithNumber("label_share_reward", kShareReward));
        lbShareReward->setVisible(!data::GameData::getInstance()->isLevelShared(level));
    }
    // When the setting is "1", the ad request goes out on level 7 and on odd levels above 10: 7,
    // 11, 13 and so on, but not 9 or 12.
    if (services::getConfigParams("showChaping") == "1" &&
        ((level > 10 && level % 2 == 1) || level == 7))
        services::SendMessageWithParams("showScreenAd", {});
}

void GameWinLayer::onEnter() {
    ui::DialogLayer::onEnter();
    data::CandyGameData* data = data::CandyGameData::getInstance();
    int level = data->getCurrentLevel();
    data::LevelList levels = data->getLevels();
    // The list is indexed by the level number itself, and 0 is not accepted. A level outside the
    // list, or an empty entry, gives no record and so no stars.
    const data::LevelItem* record =
        level > 0 && level < static_cast<int>(levels.size()) ? levels[level] : nullptr;
    // Both the score text and the stars come from the stored best, not from the round just played.
    // A win counts here only if it was stored before the dialog enters, and a weaker replay still
    // shows the earlier result.
    int best = data->getLevelMaxScore(level);
    stars = record ? board::starsForScore(*record, best) : 0;
    ELOGD("GameWinLayer", "level: %d, score: %d, scoreCount: %d, getCoins: %d", level, best, stars,
          coins);
    if (lbScore)
        lbScore->setString(std::string(base::LocalizedString("game_score", "")) + ": " +
                           std::to_string(best));
    play::GameScene* scene = nullptr;
    for (engine::Node* n = getParent(); n && !scene; n = n->getParent())
        scene = dynamic_cast<play::GameScene*>(n);
    if (lbNewBest) {
        base::setLabelString(lbNewBest.get(), base::LocalizedString("game_new_best", ""));
        // Without a GameScene among the parents there is nothing to compare with, and the label
        // stays hidden.
        lbNewBest->setVisible(scene && scene->beatBest);
    }
    // Star i lights after 0.3 * (i + 1) seconds, so three stars appear at 0.3, 0.6 and 0.9. The
    // index doubles as the star's tag in starLayer.
    for (int i = 0; i < stars; ++i)
        runAction(engine::Sequence::create(
            {engine::DelayTime::create(0.3f * (i + 1)),
             engine::CallFunc::create([this, i](engine::Node* n) { onShowStar(n, i); })}));
    // The coins count up one by one once the stars are lit.
    showCoinsEarned(0);
    // With 3 stars and 5 coins the base delay is 1.2 seconds, so the count reaches 1 at 1.35 and 5
    // at 1.95. With no coins the loop does nothing and the label stays at 0.
    for (int k = 1; k <= coins; ++k)
        runAction(engine::Sequence::create(
            {engine::DelayTime::create(0.3f * (stars + 1) + 0.15f * k),
             engine::CallFunc::create([this, k](engine::Node*) { showCoinsEarned(k); })}));
}

void GameWinLayer::showCoinsEarned(int shown) {
    if (!lbCoins) return;
    lbCoins->setString(std::string(base::LocalizedString("game_get_coins", "")) + ": " +
                       std::to_string(shown));
    // The initial zero only sets the text; the pop and the sound are kept for real coins.
    if (shown == 0) return;
    // One pop lasts 0.07 + 0.08 = 0.15 seconds, exactly the gap between two coins, so the previous
    // one may not have finished. Stopping it and resetting the scale makes each pop start from
    // normal size.
    lbCoins->stopAllActions();
    lbCoins->setScale(1.0f);
    lbCoins->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(0.07f, 1.15f), engine::ScaleTo::create(0.08f, 1.0f)}));
    services::playEffectIfOn("sounds/achieve.wav");
}

void GameWinLayer::onShowStar(engine::Node*, int index) {
    ELOGD("GameWinLayer", "onShowStar index: %d", index);
    auto* star =
        starLayer ? dynamic_cast<engine::Sprite*>(starLayer->getChildByTag(index)) : nullptr;
    // If the layout lacks this star, the sparkle and the sound are left out as well.
    if (!star) return;
    star->setSpriteFrame("images/dxx2.png");
    if (RefPtr<engine::ParticleSystem> sparkle =
            engine::ParticleSystem::create("share/particle/shanliang.plist")) {
        // The sparkle becomes a sibling of the star, so the star's position can be used without
        // conversion. It removes itself when it finishes.
        sparkle->setPosition(star->getPosition());
        sparkle->setAutoRemoveOnFinish(true);
        starLayer->addChild(sparkle, 5);
    }
    services::playEffectIfOn("sounds/star.wav");
}

// Only code 200 counts as a completed share. A repeated result for a level already marked as
// shared returns before anything is paid, so the bonus is given once per level.
void GameWinLayer::onUmShared(int err, const char* des) {
    ELOGD("GameWinLayer", "GameWinLayer::onUmShared err: %d, des: %s", err, des ? des : "");
    if (err != 200) return;
    data::GameData* profile = data::GameData::getInstance();
    int level = profile->getCurrentLevel();
    if (profile->isLevelShared(level)) return;
    {
        // The reward and the flag that it was paid in one commit: a kill between them would
        // pay the same share again.
        data::GameData::Change change;
        profile->addCoinsCount(kShareReward);
        profile->setIsLevelShared(level, true);
    }
    // The dialog lies over the level, so the scene's coin display is refreshed too, after the
    // reward has been added.
    for (engine::Node* n = getParent(); n; n = n->getParent())
        if (auto* scene = dynamic_cast<play::GameScene*>(n)) {
            scene->updateCoins();
            break;
        }
    services::analytics::GAVirtualCurrency::onReward(kShareReward, "关卡分享");
    if (lbShareReward) lbShareReward->setVisible(false);
}

void GameWinLayer::onButtonClicked(engine::Node* sender, engine::ControlEvent) {
    engine::Director& director = engine::Director::getInstance();
    data::GameData* profile = data::GameData::getInstance();
    switch (clickHead(sender)) {
        case kCloseButton:
            onBackKey();
            break;
        case kNextLevelButton: {
            int next = profile->getCurrentLevel() + 1;
            // Lives matter only when the next level is the highest one reached. With a highest
            // level of 12 and no lives, going on from 11 leads to the map and the current level
            // stays 11, while going on from 5 is not stopped here.
            if (next == profile->getMaxLevel() && profile->getLifeCount() <= 0) {
                director.replaceScene(LevelLayer::scene());
                break;
            }
            // Set before the scene is created, since the level is passed on through the profile.
            // It also stays set when the check below sends the player to the map.
            profile->setCurrentLevel(next);
            ELOGD("GameWinLayer", "GameWinLayer GameData::getInstance()->getCurrentLevel(): %d",
                  next);
            // Past the last level, or a level the catalogue does not hold: the map.
            if (next > LevelLayer::kPlayableLevels ||
                !data::CandyGameData::getInstance()->isLevelPlayable(next)) {
                director.replaceScene(LevelLayer::scene());
            } else {
                director.replaceScene(play::GameScene::scene());
            }
            services::analytics::logEvent("game_win_click", {{"type", "next"}});
            break;
        }
        case kReplayButton:
            director.replaceScene(play::GameScene::scene());
            services::analytics::logEvent("game_win_click", {{"type", "replay"}});
            break;
        case kShareButton:
            // The host answers through onUmShared, which pays a first share of the level.
            services::SendMessageWithParams(
                "startShare", {{"to_be_called", "onShared"},
                               {"content", ui::localizedWithNumber("share_level_content",
                                                                   profile->getCurrentLevel())},
                               {"imagePath", ""}});
            services::analytics::logEvent("game_win_click", {{"type", "share"}});
            break;
        default:
            break;
    }
}

void GameWinLayer::onBackKey() {
    // Keeps the dialog alive past close(), which may drop the last other reference to it.
    RefPtr<GameWinLayer> keep(this);
    close();
    engine::Director::getInstance().replaceScene(LevelLayer::scene());
}

}  // namespace screens
