/*
 * Offers what to do after a lost level. The texts and the set of visible buttons are fixed in
 * onNodeLoaded(), from the profile's current level at that moment, so the profile must still point
 * at the lost level when getLayer() is called. Each choice ends by replacing the running scene
 * with the map or a new game scene, and nextLevelUnlocked() guards both the display of the next
 * button and its click.
 */
#include "screens/game_fail_layer.h"

#include "base/label_text.h"
#include "base/localized_string.h"
#include "data/candy_game_data.h"
#include "engine/scene/director.h"
#include "play/game_scene.h"
#include "screens/level_layer.h"

namespace screens {

namespace {
// The dialog's buttons, by their tags in the UI file.
enum Button : int { kCloseButton = 0, kRetryButton = 1, kNextLevelButton = 2 };
}  // namespace

using engine::RefPtr;

RefPtr<GameFailLayer> GameFailLayer::create() {
    return RefPtr<GameFailLayer>(new GameFailLayer());
}

RefPtr<GameFailLayer> GameFailLayer::getLayer() {
    return GameFailLayerLoader::load();
}

bool GameFailLayer::assignMember(const std::string& name, engine::Node* node) {
    using engine::ui::bindMember;
    return bindMember(name, node, "layerButtons", layerButtons) ||
           bindMember(name, node, "lbTitle", lbTitle) ||
           bindMember(name, node, "lbContent", lbContent);
}

engine::ControlHandler GameFailLayer::resolveControlHandler(const std::string& name) {
    return engine::ui::bindControlHandler(name, "onButtonClicked", this,
                                          &GameFailLayer::onButtonClicked);
}

void GameFailLayer::onNodeLoaded() {
    collectButtons(layerButtons.get(), ui::ButtonScheme::TwoStates);
    if (lbTitle)
        lbTitle->setString(ui::localizedWithNumber(
            "game_fail_level", data::GameData::getInstance()->getCurrentLevel()));
    base::setLabelString(lbContent.get(), base::LocalizedString("game_fail", ""));
    // A lost level does not unlock the next one: "Next" is offered only where it is open already.
    engine::Node* next = layerButtons ? layerButtons->getChildByTag(kNextLevelButton) : nullptr;
    // The button is hidden rather than removed, so its x can still be read below: with the map
    // button at 40 and this one at 120, the map button moves to 80.
    if (next && !nextLevelUnlocked()) {
        next->setVisible(false);
        // The map button, alone on its row, moves to the middle of it.
        if (engine::Node* map = layerButtons->getChildByTag(kCloseButton))
            map->setPositionX((map->getPositionX() + next->getPositionX()) / 2);
    }
}

// With current level 5, a highest level of 6 gives 6 <= 6 and the next level is open; a highest
// level of 5 does not open it.
bool GameFailLayer::nextLevelUnlocked() {
    data::GameData* profile = data::GameData::getInstance();
    return profile->getCurrentLevel() + 1 <= profile->getMaxLevel();
}

void GameFailLayer::onButtonClicked(engine::Node* sender, engine::ControlEvent) {
    engine::Director& director = engine::Director::getInstance();
    data::GameData* profile = data::GameData::getInstance();
    switch (clickHead(sender)) {
        case kCloseButton:
            onBackKey();
            break;
        case kRetryButton:
            // Retrying needs at least one life; with none left the player goes to the map instead.
            director.replaceScene(profile->getLifeCount() <= 0 ? LevelLayer::scene()
                                                               : play::GameScene::scene());
            break;
        case kNextLevelButton: {
            // Checks again at the click, so the current level is not advanced to a locked one even
            // if the button is reached.
            if (!nextLevelUnlocked()) {
                director.replaceScene(LevelLayer::scene());
                break;
            }
            int next = profile->getCurrentLevel() + 1;
            // The profile carries the choice, as GameScene::scene() takes no level argument; it
            // therefore has to be set before the scene is created.
            profile->setCurrentLevel(next);
            // Level 270 and anything past it, or a level the catalogue lacks, go to the map.
            bool toMap = next >= LevelLayer::kPlayableLevels ||
                         !data::CandyGameData::getInstance()->isLevelPlayable(next);
            director.replaceScene(toMap ? LevelLayer::scene() : play::GameScene::scene());
            break;
        }
        default:
            break;
    }
}

void GameFailLayer::onBackKey() {
    // close() may release the dialog, so this reference holds it until the scene change has been
    // requested.
    RefPtr<GameFailLayer> keep(this);
    close();
    engine::Director::getInstance().replaceScene(LevelLayer::scene());
}

}  // namespace screens
