/*
 * Runs the dialog that interrupts a level, either because the moves ran out or because the player
 * asked to leave. getLayer() loads the layout and stores the type and the level state, which
 * onEnter() then turns into titles, counts and check marks. Button clicks and the back key branch
 * on the same type. They reach the level through levelScene(), so the dialog has to sit below a
 * GameScene for a purchase or a give-up to take effect.
 */
#include "screens/game_back_layer.h"

#include <algorithm>

#include "base/label_text.h"
#include "base/localized_string.h"
#include "base/string_utils.h"
#include "data/game_data.h"
#include "engine/scene/director.h"
#include "play/game_scene.h"
#include "screens/level_layer.h"
#include "screens/pending_dialogs.h"
#include "services/analytics.h"

namespace screens {

using engine::RefPtr;

namespace {
// The dialog's buttons, by their tags in the UI file: close (to the map when out of moves),
// continue (buy five moves when out of moves, else keep playing), give up (the level is lost).
enum Button : int { kCloseButton = 0, kContinueButton = 1, kGiveUpButton = 2 };

// A null node or one that is not a sprite fails the cast and is ignored, so callers can pass the
// result of a tag lookup unchecked.
void setCheck(engine::Node* node, bool on) {
    if (auto* icon = dynamic_cast<engine::Sprite*>(node))
        icon->setSpriteFrame(on ? "images/icon_check_on.png" : "images/icon_check_off.png");
}

void setShown(engine::Node* parent, int tag, bool shown) {
    if (engine::Node* n = parent ? parent->getChildByTag(tag) : nullptr) n->setVisible(shown);
}
}  // namespace

RefPtr<GameBackLayer> GameBackLayer::create() {
    return RefPtr<GameBackLayer>(new GameBackLayer());
}

RefPtr<GameBackLayer> GameBackLayer::getLayer(int type, board::LevelState* state) {
    RefPtr<GameBackLayer> layer = GameBackLoader::load();
    if (!layer) return {};
    // onEnter() reads both fields, so they have to be set before the dialog enters a scene. Left
    // alone, type would stay at kTypeOutOfMoves.
    layer->type = type;
    layer->levelState = state;
    return layer;
}

bool GameBackLayer::assignMember(const std::string& name, engine::Node* node) {
    using engine::ui::bindMember;
    // The chain stops at the first bindMember() that returns true; a new member needs its own link
    // here to be filled from the layout.
    return bindMember(name, node, "layerButtons", layerButtons) ||
           bindMember(name, node, "lbTitle", lbTitle) ||
           bindMember(name, node, "lbTargetScore", lbTargetScore) ||
           bindMember(name, node, "lbTargetScoreChecked", lbTargetScoreChecked) ||
           bindMember(name, node, "iconAddFive", iconAddFive) ||
           bindMember(name, node, "layerTargetIce", layerTargetIce) ||
           bindMember(name, node, "layerTargetFruit", layerTargetFruit) ||
           bindMember(name, node, "layerTargetRation", layerTargetRation);
}

engine::ControlHandler GameBackLayer::resolveControlHandler(const std::string& name) {
    return engine::ui::bindControlHandler(name, "onButtonClicked", this,
                                          &GameBackLayer::onButtonClicked);
}

void GameBackLayer::onNodeLoaded() {
    collectButtons(layerButtons.get(), ui::ButtonScheme::TwoStates);
}

// Climbs the parent chain, so it finds the scene only while the dialog is attached. Callers look
// it up before they call close().
play::GameScene* GameBackLayer::levelScene() const {
    for (engine::Node* n = getParent(); n; n = n->getParent())
        if (auto* scene = dynamic_cast<play::GameScene*>(n)) return scene;
    return nullptr;
}

void GameBackLayer::onEnter() {
    ui::DialogLayer::onEnter();
    auto* continueButton =
        layerButtons ? dynamic_cast<engine::ControlButton*>(layerButtons->getChildByTag(1))
                     : nullptr;
    if (type == kTypeOutOfMoves) {
        if (continueButton)
            continueButton->setTitleForState(
                ui::localizedWithNumber("game_continue_coins", kContinuePrice),
                engine::ControlState::Normal);
        if (lbTitle) lbTitle->setString(base::LocalizedString("game_unfinish", ""));
    } else {
        if (continueButton)
            continueButton->setTitleForState(base::LocalizedString("game_continue", ""),
                                             engine::ControlState::Normal);
        // The plus-five icon belongs to the purchase offer, so it is hidden when the button merely
        // resumes play.
        if (iconAddFive) iconAddFive->setVisible(false);
        if (lbTitle) lbTitle->setString(base::LocalizedString("game_sure_quit", ""));
    }
    // All three goal panels are hidden first; the switch below then shows at most the one that
    // fits the level type.
    if (layerTargetIce) layerTargetIce->setVisible(false);
    if (layerTargetFruit) layerTargetFruit->setVisible(false);
    if (layerTargetRation) layerTargetRation->setVisible(false);
    ELOGD("GameBackLayer", "GameBackLayer::onEnter");
    // Without a state the dialog still gets its title and button text, but the counts and checks
    // are not filled in.
    if (!levelState) return;
    const board::LevelState& s = *levelState;
    base::setLabelFormat(lbTargetScore.get(), "%d/%d", s.score, s.targetScore);
    setCheck(lbTargetScoreChecked.get(), s.score >= s.targetScore);
    ELOGD("GameBackLayer", "GameBackLayer levelState->levelType: %d", s.levelType);

    switch (s.levelType) {
        case 2:
            if (!layerTargetIce) break;
            layerTargetIce->setVisible(true);
            // In this panel tag 0 is the count and tag 10 its check mark. The fruit and ration
            // panels also number their checks from 10.
            base::setLabelFormat(layerTargetIce->getChildByTag(0), "%d/%d", s.jellyCleared,
                                 s.jellyTotal);
            setCheck(layerTargetIce->getChildByTag(10), s.jellyCleared >= s.jellyTotal);
            break;
        case 3:
            if (!layerTargetFruit) break;
            layerTargetFruit->setVisible(true);
            for (int i = 0; i < 2; ++i) {
                base::setLabelFormat(layerTargetFruit->getChildByTag(i), "%d/%d", s.fruitDone[i],
                                     s.fruitTotal[i]);
                setCheck(layerTargetFruit->getChildByTag(10 + i),
                         s.fruitDone[i] >= s.fruitTotal[i]);
            }
            showAskedFruitOnly(s);
            break;
        case 5: {
            if (!layerTargetRation) break;
            layerTargetRation->setVisible(true);
            // The panel has three slots, so a larger or negative count is clamped before it
            // decides which slots are used. Slot i owns tags 2i (picture), 2i + 1 (count) and 10 +
            // i (check): slot 1 has 2, 3 and 11.
            int count = std::clamp(s.targetCount, 0, 3);
            for (int i = 0; i < 3; ++i) {
                bool used = i < count;
                setShown(layerTargetRation.get(), 2 * i, used);
                setShown(layerTargetRation.get(), 2 * i + 1, used);
                setShown(layerTargetRation.get(), 10 + i, used);
                if (!used) continue;
                if (auto* sprite =
                        dynamic_cast<engine::Sprite*>(layerTargetRation->getChildByTag(2 * i))) {
                    std::string file =
                        base::formatInt("share/candy/share/target/candy%d.png", s.targetCode[i]);
                    // The temporary sprite only serves to load the file. Its frame is handed to
                    // the sprite already in the layout, which keeps its place and tag; if loading
                    // fails, the layout's own picture remains.
                    if (RefPtr<engine::Sprite> picture = engine::Sprite::create(file))
                        sprite->setSpriteFrame(
                            RefPtr<engine::SpriteFrame>(picture->getSpriteFrame()));
                    sprite->setScale(0.5f);
                }
                // These counts run down to zero, unlike the done/total pairs of the other goals. A
                // value below zero is shown as 0, and the goal is ticked from 0 downwards.
                base::setLabelFormat(layerTargetRation->getChildByTag(2 * i + 1), "%d",
                                     std::max(0, s.targetLeft[i]));
                setCheck(layerTargetRation->getChildByTag(10 + i), s.targetLeft[i] <= 0);
            }
            break;
        }
        // The row gets a fixed y instead of being moved by an offset, so entering again does not
        // lower it further.
        default:
            // Only the score: its row in the card's middle, not at the top of an empty card.
            if (engine::Node* row = getChildByName("scoreRow")) row->setPositionY(-kScoreRowDrop);
            break;
    }
}

// Hides the slots of kinds with a total of zero, then centres the remaining slot if exactly one
// kind is asked for. With two kinds both keep their layout positions, and with none both are
// hidden. The caller has already checked that layerTargetFruit exists.
void GameBackLayer::showAskedFruitOnly(const board::LevelState& s) {
    // The slot of fruit kind i: its picture (20 + i), its count (i) and its check (10 + i).
    float centre[2] = {0, 0};
    int asked = 0;
    for (int i = 0; i < 2; ++i) {
        if (s.fruitTotal[i] > 0) {
            ++asked;
            continue;
        }
        for (int tag : {20 + i, i, 10 + i}) setShown(layerTargetFruit.get(), tag, false);
    }
    if (asked != 1) return;
    // A single kind: its slot moved to the middle of the panel.
    for (int i = 0; i < 2; ++i) {
        engine::Node* picture = layerTargetFruit->getChildByTag(20 + i);
        engine::Node* check = layerTargetFruit->getChildByTag(10 + i);
        if (picture && check) centre[i] = (picture->getPositionX() + check->getPositionX()) / 2;
    }
    int kind = s.fruitTotal[0] > 0 ? 0 : 1;
    // One shift for all three nodes keeps their spacing. In a panel 200 wide with the picture at
    // 30 and the check at 70, the slot's centre is 50 and the shift 50, so they land at 80 and
    // 120. A second call finds the slot centred and shifts by 0.
    float shift = layerTargetFruit->getContentSize().width / 2 - centre[kind];
    for (int tag : {20 + kind, kind, 10 + kind})
        if (engine::Node* n = layerTargetFruit->getChildByTag(tag))
            n->setPositionX(n->getPositionX() + shift);
}

void GameBackLayer::onButtonClicked(engine::Node* sender, engine::ControlEvent) {
    // close() may drop the last other reference to the dialog, so this one keeps it alive until
    // the handler returns.
    RefPtr<GameBackLayer> keep(this);
    int tag = clickHead(sender);
    // Fetched before any branch closes the dialog, since the lookup depends on the parent chain.
    // It can be null, and the branches that use it check for that.
    play::GameScene* scene = levelScene();
    data::GameData* profile = data::GameData::getInstance();
    if (type == kTypeOutOfMoves) {
        switch (tag) {
            case kContinueButton: {
                bool bought = false;
                // A balance of exactly 15 is enough and leaves 0. Without a scene nothing is
                // charged, as there would be no level to give the moves to.
                if (profile->getCoinsCount() >= kContinuePrice && scene) {
                    scene->addStep(5);
                    profile->addCoinsCount(-kContinuePrice);
                    // Comes after the deduction so that the scene refreshes from the reduced
                    // balance.
                    scene->updateCoins();
                    services::analytics::GAItem::onPurchase("plus5", 1, kContinuePrice);
                    services::analytics::GAItem::onUse("plus5", 1);
                    bought = true;
                    close();
                } else if (scene) {
                    // The player can get coins there and buy here afterwards.
                    screens::openNoCoinsDialog(*scene, 200);
                }
                // Logged for both outcomes: "confirm_no" means the player pressed continue but no
                // purchase was made. In that case the dialog stays open.
                services::analytics::logEvent("add_five_step",
                                              {{"type", bought ? "confirm_yes" : "confirm_no"}});
                break;
            }
            case kGiveUpButton:
                giveUpOutOfMoves();
                break;
            case kCloseButton:
                close();
                engine::Director::getInstance().replaceScene(screens::LevelLayer::scene());
                break;
            default:
                break;
        }
        // Keeps the out-of-moves tags from falling into the switch below, where the same continue
        // tag only closes the dialog and costs nothing.
        return;
    }
    switch (tag) {
        case kGiveUpButton:
            // A level decided while the dialog was open keeps its result.
            if (scene && !scene->isFinish) scene->showFinishBar(false);
            close();
            break;
        case kCloseButton:
        case kContinueButton:
            close();
            break;
        default:
            break;
    }
}

// Shared by the give-up button and the back key, so both end the level and log the same "cancel"
// event. The scene has to be told before close(), while it can still be found through the parents.
void GameBackLayer::giveUpOutOfMoves() {
    RefPtr<GameBackLayer> keep(this);
    if (play::GameScene* scene = levelScene()) scene->showFinishBar(false);
    close();
    services::analytics::logEvent("add_five_step", {{"type", "cancel"}});
}

void GameBackLayer::onBackKey() {
    // Out of moves the level is lost already: back declines the offer. Leaving, back stays.
    if (type == kTypeOutOfMoves) {
        giveUpOutOfMoves();
    } else {
        close();
    }
}

}  // namespace screens
