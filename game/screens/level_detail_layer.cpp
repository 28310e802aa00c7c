/*
 * Fills the level start popup in two steps, because loading the UI file comes before the popup
 * knows its own level. While loading, the stars are lit from the level the profile holds as
 * current; the labels wait for onEnter, which reads `level`, set by getLayer in between. Both
 * steps take the level's record from the catalogue and the best score from the profile. A caller
 * therefore has to make the level current before asking for the popup, or stars and texts would
 * describe different levels.
 */
#include "screens/level_detail_layer.h"

#include <iterator>

#include "base/label_text.h"
#include "base/localized_string.h"
#include "board/level_judgement.h"
#include "data/candy_game_data.h"
#include "data/level_item.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/director.h"
#include "play/game_scene.h"
#include "screens/stars.h"

namespace screens {

namespace {
// The dialog's buttons, by their tags in the UI file.
enum Button : int { kCloseButton = 0, kStartButton = 1 };
}  // namespace

using engine::RefPtr;

namespace {
// The record of a level in the catalogue; nullptr when the catalogue does not hold it.
const data::LevelItem* recordOf(int level) {
    data::LevelList levels = data::CandyGameData::getInstance()->getLevels();
    // The list is indexed by level number, so slot 0 is never a level and a list of 101 entries
    // serves levels 1 to 100.
    if (level <= 0 || level >= static_cast<int>(levels.size())) return nullptr;
    const data::LevelItem* item = levels[level];
    return item && item->valid ? item : nullptr;
}
}  // namespace

RefPtr<LevelDetailLayer> LevelDetailLayer::create() {
    return RefPtr<LevelDetailLayer>(new LevelDetailLayer());
}

RefPtr<LevelDetailLayer> LevelDetailLayer::getLayer(int level) {
    RefPtr<LevelDetailLayer> layer = LevelDetailLayerLoader::load();
    // Set after loading, so onNodeLoaded still sees 0 here. A failed load gives a null popup,
    // which the caller has to expect.
    if (layer) layer->level = level;
    return layer;
}

const char* LevelDetailLayer::targetTypeKey(int stageType) {
    static const char* const keys[] = {"target_score_complete", "target_ice_complete",
                                       "target_trans_complete", "target_bomb_complete",
                                       "target_fruit_complete", "target_unlock_complete",
                                       "target_fruit_complete"};
    // Kinds count from 1 and the table from 0: kind 1 reads keys[0], kind 7 reads keys[6], the
    // same text as kind 5. Both 0 and 8 give nullptr.
    if (stageType < 1 || stageType > static_cast<int>(std::size(keys))) return nullptr;
    return keys[stageType - 1];
}

bool LevelDetailLayer::assignMember(const std::string& name, engine::Node* node) {
    using engine::ui::bindMember;
    // The chain stops at the first member that accepts the name; false tells the loader that none
    // did.
    return bindMember(name, node, "layerButtons", layerButtons) ||
           bindMember(name, node, "starLayer", starLayer) ||
           bindMember(name, node, "lbScoreTarget", lbScoreTarget) ||
           bindMember(name, node, "lbTargetType", lbTargetType) ||
           bindMember(name, node, "lbTitle", lbTitle) ||
           bindMember(name, node, "lbMoves", lbMoves) || bindMember(name, node, "lbBest", lbBest);
}

engine::ControlHandler LevelDetailLayer::resolveControlHandler(const std::string& name) {
    return engine::ui::bindControlHandler(name, "onButtonClicked", this,
                                          &LevelDetailLayer::onButtonClicked);
}

void LevelDetailLayer::onNodeLoaded() {
    collectButtons(layerButtons.get(), ui::ButtonScheme::TwoStates);
    // The map made the touched level the current one before opening the popup.
    data::CandyGameData* data = data::CandyGameData::getInstance();
    // `level` is still 0 at this point, so the profile's current level stands in for it.
    int current = data->getCurrentLevel();
    const data::LevelItem* record = recordOf(current);
    stars = record ? board::starsForScore(*record, data->getLevelMaxScore(current)) : 0;
    // The star sprites are tagged from 0: with two stars, tags 0 and 1 get the new picture and tag
    // 2 keeps the one from the UI file.
    for (int i = 0; i < stars; ++i)
        if (auto* star =
                starLayer ? dynamic_cast<engine::Sprite*>(starLayer->getChildByTag(i)) : nullptr)
            star->setSpriteFrame("images/dxx2.png");
}

void LevelDetailLayer::onEnter() {
    ui::DialogLayer::onEnter();
    // Written before the record is looked up, so even a level outside the catalogue shows its
    // number.
    base::setLabelString(lbTitle.get(), ui::localizedWithNumber("level_number", level));
    const data::LevelItem* record = recordOf(level);
    if (!record) {
        ELOGW("LevelDetailLayer", "level %d is not in the catalogue", level);
        return;
    }
    const char* key = targetTypeKey(record->stageType);
    if (!key)
        ELOGW("LevelDetailLayer", "level %d has the unknown goal kind %d", level,
              record->stageType);
    // An unknown goal kind only blanks this label; the score, moves and best score below are still
    // filled in.
    base::setLabelString(lbTargetType.get(), key ? base::LocalizedString(key, "") : "");
    base::setLabelString(lbScoreTarget.get(),
                         std::string(base::LocalizedString("target_socre", "")) + ": " +
                             std::to_string(record->onestar));
    // Every timed level lasts two minutes, whatever its record's moves say.
    base::setLabelString(lbMoves.get(),
                         record->stageType == data::LevelItem::kTimed
                             ? std::string(base::LocalizedString("label_time", "")) + ": 02:00"
                             : ui::localizedWithNumber("level_moves", record->move));
    // A best score of 0 counts as no result yet and gets its own text instead of a number.
    int best = data::CandyGameData::getInstance()->getLevelMaxScore(level);
    base::setLabelString(lbBest.get(),
                         best > 0 ? ui::localizedWithNumber("level_best", best)
                                  : std::string(base::LocalizedString("level_best_none", "")));
}

void LevelDetailLayer::onButtonClicked(engine::Node* sender, engine::ControlEvent) {
    switch (clickHead(sender)) {
        case kCloseButton:
            close();
            break;
        case kStartButton:
            // No level is passed on: the map stored it as the current one before opening the
            // popup. The popup goes away with the map's scene, so it needs no close() of its own.
            engine::Director::getInstance().replaceScene(play::GameScene::scene());
            break;
        default:
            break;
    }
}

}  // namespace screens
