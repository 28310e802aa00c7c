/*
 * Builds the title screen and routes its input. scene() has the loader read the layer from its UI
 * file; the name lookups connect nodes and click handlers to it, and onNodeLoaded then sets texts,
 * swaps the logo and decides whether the more-games entry shows. Menu clicks lead to the level
 * map, the settings dialog or a message to the host, while the back key goes to an open dialog
 * before it may end the game.
 */
#include "screens/main_scene.h"

#include <algorithm>

#include "base/localized_string.h"
#include "base/string_utils.h"
#include "engine/scene/director.h"
#include "screens/level_layer.h"
#include "screens/pending_dialogs.h"
#include "screens/screen_stack.h"
#include "services/host_messages.h"
#include "services/online_config.h"
#include "services/sound.h"

namespace screens {

namespace {
// The title screen's menu items and button, by their tags in the UI file.
enum MenuItem : int { kPlayItem = 0, kFeedbackItem = 1, kSettingsItem = 2, kMoreGamesItem = 3 };
constexpr int kWebButton = 0;
}  // namespace

using engine::RefPtr;

RefPtr<MainScene> MainScene::create() {
    return RefPtr<MainScene>(new MainScene());
}

// The scene is returned even when the layer cannot be loaded; it is then simply empty.
RefPtr<engine::Scene> MainScene::scene() {
    RefPtr<engine::Scene> s = engine::Scene::create();
    if (RefPtr<MainScene> layer = MainSceneLoader::load()) s->addChild(layer);
    return s;
}

bool MainScene::assignMember(const std::string& name, engine::Node* node) {
    using engine::ui::bindMember;
    // The chain stops at the first bindMember that returns true, and the result is false when none
    // does.
    return bindMember(name, node, "menu", menu) ||
           bindMember(name, node, "layerCenter", layerCenter) ||
           bindMember(name, node, "lbStart", lbStart) ||
           bindMember(name, node, "lbFeedback", lbFeedback) ||
           bindMember(name, node, "lbMore", lbMore) || bindMember(name, node, "logo", logo) ||
           bindMember(name, node, "menuBottom", menuBottom) ||
           bindMember(name, node, "nodeBottom", nodeBottom) ||
           bindMember(name, node, "btnWeb", btnWeb);
}

engine::MenuCallback MainScene::resolveMenuHandler(const std::string& name) {
    return engine::ui::bindMenuHandler(name, "onMenuClicked", this, &MainScene::onMenuClicked);
}

engine::ControlHandler MainScene::resolveControlHandler(const std::string& name) {
    return engine::ui::bindControlHandler(name, "onButtonClicked", this,
                                          &MainScene::onButtonClicked);
}

float MainScene::centerScale(float screenHeight) {
    // A height of 432 gives 0.9; 320 would give 0.67 and is raised to 0.8, and 960 would give 2.0
    // and is held at 1.0.
    return std::clamp(screenHeight / 480.0f, 0.8f, 1.0f);
}

void MainScene::onNodeLoaded() {
    setKeypadEnabled(true);
    services::playMusicIfOn("sounds/bg1.mp3");
    if (layerCenter)
        layerCenter->setScale(centerScale(engine::Director::getInstance().getVisibleSize().height));
    if (lbStart) lbStart->setString(base::LocalizedString("START", ""));
    if (lbFeedback) lbFeedback->setString(base::LocalizedString("feedback", ""));
    if (lbMore) lbMore->setString(base::LocalizedString("more", ""));
    collectButton(btnWeb.get(), ui::ButtonScheme::TwoStates);

    // Each language has its own logo: the search paths pick the file.
    if (logo && logo->getParent()) {
        // The new sprite is made before the old one is touched, so a failed load leaves the UI
        // file's logo in place.
        if (RefPtr<engine::Sprite> fresh = engine::Sprite::create("logo.png")) {
            fresh->setPosition(logo->getPosition());
            fresh->setAnchorPoint(logo->getAnchorPoint());
            fresh->setScale(logo->getScaleX(), logo->getScaleY());
            // Parent and z-order are read before removeFromParent, which clears the parent link.
            // The member `logo` keeps the old sprite alive until it is reassigned below.
            engine::Node* parent = logo->getParent();
            int z = logo->getLocalZOrder();
            logo->removeFromParent();
            parent->addChild(fresh, z);
            logo = fresh;
        }
    }

    engine::Node* moreItem = menuBottom ? menuBottom->getChildByTag(3) : nullptr;
    // Label and item start hidden and come back together only for a flag above 1: "2" shows them,
    // "1" or "0" does not.
    if (lbMore) lbMore->setVisible(false);
    if (moreItem) moreItem->setVisible(false);
    std::string showRate = services::getConfigParams("showRate");
    ELOGD("MainScene", "getConfigParams showRate: %s", showRate.c_str());
    int rateFlag = base::parseIntLikeAtoi(showRate);
    ELOGD("MainScene", "getConfigParams rateFlag: %d", rateFlag);
    if (rateFlag > 1) {
        if (lbMore) lbMore->setVisible(true);
        if (moreItem) moreItem->setVisible(true);
    }
}

void MainScene::onMenuClicked(engine::Node* sender) {
    services::playEffectIfOn("sounds/button_click.wav");
    // A missing sender becomes -1, which matches no item, so the click sound is all that happens.
    switch (sender ? sender->getTag() : -1) {
        case kPlayItem:
            engine::Director::getInstance().replaceScene(LevelLayer::scene());
            break;
        case kFeedbackItem:
            services::SendMessageWithParams("startFeedback", {});
            break;
        case kSettingsItem:
            openSettingsDialog(*this, 0);
            break;
        case kMoreGamesItem:
            services::SendMessageWithParams("startExchangeAd", {});
            break;
        default:
            break;
    }
}

void MainScene::onButtonClicked(engine::Node* sender, engine::ControlEvent) {
    // Tag 0 is also the play item's tag, but menu items arrive at onMenuClicked, so the two do not
    // clash.
    if (sender && sender->getTag() == kWebButton) services::SendMessageWithParams("startWeb", {});
}

void MainScene::keyBackClicked() {
    ELOGD("MainScene", "keyBackClicked");
    // An open dialog gets the key first; the game ends only when none took it.
    if (passBackToTopDialog()) return;
    engine::Director::getInstance().end();
}

}  // namespace screens
