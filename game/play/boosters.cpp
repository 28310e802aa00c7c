// The scene's buttons: the booster bar (hammer, fruit booster, shuffle) with prices that grow by
// 5 coins per purchase in a level, the coin shop and the settings.
#include "base/label_text.h"
#include "data/game_data.h"
#include "engine/base/log.h"
#include "engine/ui/control_button.h"
#include "play/game_scene.h"
#include "play/scene_dialogs.h"
#include "services/analytics.h"
#include "services/sound.h"

namespace play {

namespace {

enum : int { TAG_SETTINGS = 0, TAG_HAMMER = 1, TAG_FRUIT = 2, TAG_SHUFFLE = 3, TAG_COIN_SHOP = 4 };

// Introductions shown on the first purchase of a booster, ever.
int introGuideId(int tag) {
    return tag == TAG_HAMMER ? 1003 : tag == TAG_FRUIT ? 1002 : 1001;
}
const char* propName(int tag) {
    return tag == TAG_HAMMER ? "hammer" : tag == TAG_FRUIT ? "fruit" : "shuffle";
}

void reportClickProp(const char* type) {
    analytics::logEvent("click_prop", {{"type", type}});
}

}  // namespace

int GameScene::propPrice(int tag) const {
    switch (tag) {
        case TAG_HAMMER:
            return 10 + 5 * hammerBuyCount;
        case TAG_FRUIT:
            return 15 + 5 * fruitBuyCount;
        case TAG_SHUFFLE:
            return 5 + 5 * shuffleBuyCount;
        default:
            return 0;
    }
}

void GameScene::updateCoins() {
    setLabelFormat(lbCoins.get(), "%d", GameData::getInstance()->getCoinsCount());
}

void GameScene::updatePropButtonEnable(int tag, bool enabled) {
    if (!layerBottom) return;
    if (auto* button = dynamic_cast<engine::ControlButton*>(layerBottom->getChildByTag(tag)))
        button->setEnabled(enabled);
}

void GameScene::updatePropCoinsShow(int tag) {
    if (tag < 11 || tag > 13 || !layerBottom) return;
    setLabelFormat(layerBottom->getChildByTag(tag), "%d", propPrice(tag - 10));
}

void GameScene::onButtonClicked(engine::Node* sender, engine::ControlEvent) {
    int tag = sender ? sender->getTag() : -1;
    ELOGD("GameScene", "GameScene::onButtonClicked tag: %d", tag);
    playEffectIfOn("sounds/button_click.wav");
    GameData* profile = GameData::getInstance();

    if (tag == TAG_SETTINGS) {
        if (!isFinish) SceneDialogs::get().openSettings(*this);
    } else if (tag >= TAG_HAMMER && tag <= TAG_SHUFFLE) {
        // Refused while a move runs; the press leaves the move's own input guard alone.
        if (isInputAccepted()) {
            clearSelection();
            int price = propPrice(tag);
            if (profile->getCoinsCount() < price) {
                SceneDialogs::get().openNoCoins(*this);
            } else {
                int guideId = introGuideId(tag);
                // The introduction's flag and the price in one commit.
                GameData::Change change;
                if (!profile->isPropIntroed(guideId)) {
                    showGuideLayer(guideId);
                    profile->setPropIntroed(guideId, true);
                }
                profile->addCoinsCount(-price);
                GAItem::onPurchase(propName(tag), 1, price);
                if (tag == TAG_HAMMER) {
                    // Arming one booster disarms the other, whose price is not returned.
                    m_propType = 1;
                    ++hammerBuyCount;
                    updatePropCoinsShow(11);
                    updatePropButtonEnable(TAG_HAMMER, false);
                    updatePropButtonEnable(TAG_FRUIT, true);
                    usedPropCount += 1;
                } else if (tag == TAG_FRUIT) {
                    m_propType = 2;
                    ++fruitBuyCount;
                    updatePropCoinsShow(12);
                    updatePropButtonEnable(TAG_FRUIT, false);
                    updatePropButtonEnable(TAG_HAMMER, true);
                    usedPropCount += 100;
                } else {
                    shuffleCandys();
                    ++shuffleBuyCount;
                    updatePropCoinsShow(13);
                    usedPropCount += 10000;
                    GAItem::onUse("shuffle", 1);
                }
            }
            updateCoins();
            reportClickProp(propName(tag));
        }
    } else if (tag == TAG_COIN_SHOP) {
        SceneDialogs::get().openCoinShop(*this);
        reportClickProp("coins");
    }
}

}  // namespace play
