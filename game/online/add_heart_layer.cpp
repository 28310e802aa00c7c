/*
 * Runs the dialog that sells lives for coins. Named nodes and the click handler are bound first,
 * then onNodeLoaded fills in the texts; taps reach onButtonClicked, which branches on the tag
 * clickHead returns. Both purchases take the same path: stop at full lives, open the no-coins
 * dialog if the balance is short, else change lives and coins together, report the sale and
 * refresh the labels. The profile is read anew at each tap, so the dialog keeps no count of its
 * own.
 */
#include "online/add_heart_layer.h"

#include "base/localized_string.h"
#include "data/game_data.h"
#include "online/button_state.h"
#include "online/coin_labels.h"
#include "online/no_coins_layout.h"
#include "services/analytics.h"

namespace online {

using engine::RefPtr;

namespace {
constexpr int kCloseTag = 0, kAllTag = 1, kOneTag = 2;
}  // namespace

RefPtr<AddHeartLayer> AddHeartLayer::create() {
    return RefPtr<AddHeartLayer>(new AddHeartLayer());
}

RefPtr<AddHeartLayer> AddHeartLayer::getLayer() {
    return AddHeartLayerLoader::load();
}

bool AddHeartLayer::assignMember(const std::string& name, engine::Node* node) {
    using engine::ui::bindMember;
    return bindMember(name, node, "layerButtons", layerButtons) ||
           bindMember(name, node, "lbTitle", lbTitle) || bindMember(name, node, "lbInfo", lbInfo);
}

engine::ControlHandler AddHeartLayer::resolveControlHandler(const std::string& name) {
    return engine::ui::bindControlHandler(name, "onButtonClicked", this,
                                          &AddHeartLayer::onButtonClicked);
}

void AddHeartLayer::onNodeLoaded() {
    collectButtons(layerButtons.get(), ui::ButtonScheme::ThreeStates);
    if (lbTitle) lbTitle->setString(base::LocalizedString("get_heart", ""));
    if (lbInfo) lbInfo->setString(base::LocalizedString("heart_info", ""));
    // Equality is enough here, since getLifeCount clamps the stored value to 0..kMaxLives.
    if (data::GameData::getInstance()->getLifeCount() == data::GameData::kMaxLives)
        disableBuyButtons();
}

void AddHeartLayer::onButtonClicked(engine::Node* sender, engine::ControlEvent) {
    switch (clickHead(sender)) {
        case kCloseTag:
            close();
            break;
        case kAllTag:
            buyAll();
            // This event counts the tap even when buyAll sold nothing; the sale itself is reported
            // by onPurchase.
            services::analytics::logEvent("add_heart", {{"type", "full"}});
            break;
        case kOneTag:
            buyOne();
            services::analytics::logEvent("add_heart", {{"type", "one"}});
            break;
        default:
            break;
    }
}

void AddHeartLayer::buyAll() {
    data::GameData* profile = data::GameData::getInstance();
    if (profile->getLifeCount() == data::GameData::kMaxLives) return;
    // The price is flat: a player with four lives pays the same 50 as one with none. A balance of
    // exactly 50 is enough and ends at 0.
    if (profile->getCoinsCount() < kPriceAll) {
        openNoCoins();
        return;
    }
    {
        // The lives and their price in one commit: a kill never pays without giving them.
        data::GameData::Change change;
        profile->setLifeCount(data::GameData::kMaxLives);
        profile->addCoinsCount(-kPriceAll);
    }
    services::analytics::GAItem::onPurchase("heart5", 1, kPriceAll);
    refreshCoinLabels(getParent());
    close();
}

void AddHeartLayer::buyOne() {
    data::GameData* profile = data::GameData::getInstance();
    if (profile->getLifeCount() == data::GameData::kMaxLives) return;
    if (profile->getCoinsCount() < kPriceOne) {
        openNoCoins();
        return;
    }
    {
        // With 3 lives and 50 coins, a first tap leaves 4 lives and 38 coins, a second 5 lives and
        // 26 coins, after which both buy buttons are disabled.
        data::GameData::Change change;
        profile->addLifeCount(1);
        profile->addCoinsCount(-kPriceOne);
    }
    services::analytics::GAItem::onPurchase("heart", 1, kPriceOne);
    refreshCoinLabels(getParent());
    if (profile->getLifeCount() == data::GameData::kMaxLives) disableBuyButtons();
}

void AddHeartLayer::disableBuyButtons() {
    if (!layerButtons) return;
    // The close button is left out so the dialog can still be dismissed at full lives. A child
    // that is not a ControlButton casts to null, which setButtonUsable ignores.
    for (int tag : {kAllTag, kOneTag}) {
        setButtonUsable(dynamic_cast<engine::ControlButton*>(layerButtons->getChildByTag(tag)),
                        false);
    }
}

void AddHeartLayer::openNoCoins() {
    engine::Node* parent = getParent();
    if (!parent) return;
    if (RefPtr<NoCoinsLayout> dialog = NoCoinsLayout::getLayer())
        parent->addChild(dialog, kNoCoinsZ);
}

}  // namespace online
