// The scene's buttons: the booster bar (hammer, fruit booster, shuffle) with prices that grow by
// 5 coins per purchase in a level, the coin shop and the settings. The hammer and the fruit
// booster are armed for free and paid for when they are used on a piece, so a booster that is
// put away again, or replaced by the other, costs nothing.
#include "base/label_text.h"
#include "data/game_data.h"
#include "engine/base/log.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/actions.h"
#include "engine/ui/control_button.h"
#include "play/game_scene.h"
#include "play/scene_dialogs.h"
#include "services/analytics.h"
#include "services/sound.h"

namespace play {

namespace {

// The range test TAG_HAMMER to TAG_SHUFFLE in onButtonClicked needs the three boosters to stay
// consecutive. The price labels carry the booster's tag plus 10, so 11 is the hammer's label and
// 13 the shuffle's.
enum : int { TAG_SETTINGS = 0, TAG_HAMMER = 1, TAG_FRUIT = 2, TAG_SHUFFLE = 3, TAG_COIN_SHOP = 4 };

// Introductions shown on the first purchase of a booster, ever.
int introGuideId(int tag) {
    return tag == TAG_HAMMER ? 1003 : tag == TAG_FRUIT ? 1002 : 1001;
}
const char* propName(int tag) {
    return tag == TAG_HAMMER ? "hammer" : tag == TAG_FRUIT ? "fruit" : "shuffle";
}

void reportClickProp(const char* type) {
    services::analytics::logEvent("click_prop", {{"type", type}});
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
    base::setLabelFormat(lbCoins.get(), "%d", data::GameData::getInstance()->getCoinsCount());
}

void GameScene::updatePropButtonEnable(int tag, bool enabled) {
    if (!layerBottom) return;
    if (auto* button = dynamic_cast<engine::ControlButton*>(layerBottom->getChildByTag(tag)))
        button->setEnabled(enabled);
}

void GameScene::updatePropCoinsShow(int tag) {
    if (tag < 11 || tag > 13 || !layerBottom) return;
    base::setLabelFormat(layerBottom->getChildByTag(tag), "%d", propPrice(tag - 10));
}

bool GameScene::chargeBooster(int tag) {
    data::GameData* profile = data::GameData::getInstance();
    int price = propPrice(tag);
    if (profile->getCoinsCount() < price) {
        // Coins spent elsewhere since it was armed.
        m_propType = 0;
        showArmedBooster();
        SceneDialogs::get().openNoCoins(*this);
        return false;
    }
    profile->addCoinsCount(-price);
    services::analytics::GAItem::onPurchase(propName(tag), 1, price);
    if (tag == TAG_HAMMER) {
        ++hammerBuyCount;
        usedPropCount += 1;
    } else {
        ++fruitBuyCount;
        usedPropCount += 100;
    }
    updatePropCoinsShow(tag + 10);
    updateCoins();
    return true;
}

void GameScene::showArmedBooster() {
    if (!layerBottom) return;
    engine::Node* button =
        m_propType == 1 || m_propType == 2 ? layerBottom->getChildByTag(m_propType) : nullptr;
    engine::Node* ring = layerBottom->getChildByName("boosterArmed");
    engine::Node* badge = layerBottom->getChildByName("boosterCancel");
    if (!button) {
        if (ring) ring->removeFromParent();
        if (badge) badge->removeFromParent();
        return;
    }
    if (!ring) {
        engine::RefPtr<engine::Sprite> glow =
            engine::Sprite::createWithSpriteFrameName("images/booster_armed.png");
        engine::RefPtr<engine::Sprite> cross =
            engine::Sprite::createWithSpriteFrameName("images/booster_cancel.png");
        if (!glow || !cross) return;
        glow->setName("boosterArmed");
        // A slow breath, so the armed button reads as waiting for a piece.
        glow->runAction(engine::RepeatForever::create(engine::Sequence::create(
            {engine::ScaleTo::create(0.45f, 1.08f), engine::ScaleTo::create(0.45f, 1.0f)})));
        cross->setName("boosterCancel");
        layerBottom->addChild(glow, -1);
        layerBottom->addChild(cross, 5);
        ring = glow.get();
        badge = cross.get();
    }
    engine::Vec2 at = button->getPosition();
    ring->setPosition(at);
    badge->setPosition(at.x + 17, at.y + 13);
}

void GameScene::onButtonClicked(engine::Node* sender, engine::ControlEvent) {
    int tag = sender ? sender->getTag() : -1;
    ELOGD("GameScene", "GameScene::onButtonClicked tag: %d", tag);
    services::playEffectIfOn("sounds/button_click.wav");
    data::GameData* profile = data::GameData::getInstance();

    if (tag == TAG_SETTINGS) {
        if (!isFinish) SceneDialogs::get().openSettings(*this);
    } else if (tag >= TAG_HAMMER && tag <= TAG_SHUFFLE) {
        // Refused while a move runs; the press leaves the move's own input guard alone.
        if (isInputAccepted()) {
            clearSelection();
            int price = propPrice(tag);
            if (tag != TAG_SHUFFLE && m_propType == tag) {
                // Pressed again: put away, nothing was spent.
                m_propType = 0;
            } else if (profile->getCoinsCount() < price) {
                SceneDialogs::get().openNoCoins(*this);
            } else {
                int guideId = introGuideId(tag);
                if (!profile->isPropIntroed(guideId)) {
                    showGuideLayer(guideId);
                    profile->setPropIntroed(guideId, true);
                }
                if (tag == TAG_SHUFFLE) {
                    // The shuffle acts at once, so it is paid at once.
                    data::GameData::Change change;
                    profile->addCoinsCount(-price);
                    services::analytics::GAItem::onPurchase(propName(tag), 1, price);
                    shuffleCandys();
                    ++shuffleBuyCount;
                    updatePropCoinsShow(13);
                    usedPropCount += 10000;
                    services::analytics::GAItem::onUse("shuffle", 1);
                } else {
                    // Armed for free; the price is taken when it is used on a piece. Arming one
                    // booster puts the other away.
                    m_propType = tag;
                }
            }
            showArmedBooster();
            updateCoins();
            reportClickProp(propName(tag));
        }
    } else if (tag == TAG_COIN_SHOP) {
        SceneDialogs::get().openCoinShop(*this);
        reportClickProp("coins");
    }
}

}  // namespace play
