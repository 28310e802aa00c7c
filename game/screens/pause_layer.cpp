/*
 * Runs the settings dialog: its buttons change the music and sound switches in the shared GameData
 * profile, open the about dialog, or quit. What quitting means and which music starts depend on
 * the screen underneath, found by walking up the parent chain, so these lookups need the dialog to
 * be still attached. updateToggleButtons redraws the icons from the profile after loading and
 * after each switch.
 */
#include "screens/pause_layer.h"

#include "data/game_data.h"
#include "engine/audio/audio_engine.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/director.h"
#include "play/game_scene.h"
#include "screens/about_layer.h"
#include "screens/level_layer.h"
#include "screens/main_scene.h"
#include "services/sound.h"

namespace screens {

namespace {
// The dialog's buttons, by their tags in the UI file.
enum Button : int {
    kCloseButton = 0,
    kQuitButton = 1,
    kAboutButton = 2,
    kMusicButton = 3,
    kSoundButton = 4
};
}  // namespace

using engine::RefPtr;

namespace {
// The level scene the dialog lies on, if it does.
play::GameScene* levelSceneBelow(engine::Node* dialog) {
    // The walk starts at the parent and ends at the root; a dialog without a parent gives nullptr.
    for (engine::Node* n = dialog->getParent(); n; n = n->getParent())
        if (auto* scene = dynamic_cast<play::GameScene*>(n)) return scene;
    return nullptr;
}

template <class Screen>
bool liesOn(engine::Node* dialog) {
    for (engine::Node* n = dialog->getParent(); n; n = n->getParent())
        if (dynamic_cast<Screen*>(n)) return true;
    return false;
}

// Sets the same frame for both states, so a pressed button keeps its current icon. A missing
// container, an unknown tag or a child that is no ControlButton is skipped.
void setBackground(engine::Node* container, int tag, const char* frame) {
    auto* button =
        container ? dynamic_cast<engine::ControlButton*>(container->getChildByTag(tag)) : nullptr;
    if (!button) return;
    button->setBackgroundFrameForState(frame, engine::ControlState::Normal);
    button->setBackgroundFrameForState(frame, engine::ControlState::Highlighted);
}
}  // namespace

RefPtr<PauseLayer> PauseLayer::create() {
    return RefPtr<PauseLayer>(new PauseLayer());
}

RefPtr<PauseLayer> PauseLayer::getLayer() {
    return PauseLayerLoader::load();
}

bool PauseLayer::assignMember(const std::string& name, engine::Node* node) {
    using engine::ui::bindMember;
    return bindMember(name, node, "layerButtons", layerButtons) ||
           bindMember(name, node, "nodeBottom", nodeBottom);
}

engine::ControlHandler PauseLayer::resolveControlHandler(const std::string& name) {
    return engine::ui::bindControlHandler(name, "onButtonClicked", this,
                                          &PauseLayer::onButtonClicked);
}

void PauseLayer::onNodeLoaded() {
    // The icon sheet is loaded before updateToggleButtons asks for frames by name.
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("share/icons.plist");
    collectButtons(layerButtons.get(), ui::ButtonScheme::TwoStates);
    updateToggleButtons();
}

// The tags 1 to 4 here are the values of Button, so a changed tag has to be changed in both places
// and in the UI file.
void PauseLayer::updateToggleButtons() {
    data::GameData* profile = data::GameData::getInstance();
    setBackground(layerButtons.get(), 1, "icon_quit.png");
    setBackground(layerButtons.get(), 2, "icon_settings.png");
    setBackground(layerButtons.get(), 3,
                  profile->isMusicOn() ? "icon_music_on.png" : "icon_music_off.png");
    setBackground(layerButtons.get(), 4,
                  profile->isSoundOn() ? "icon_sound_on.png" : "icon_sound_off.png");
}

void PauseLayer::onButtonClicked(engine::Node* sender, engine::ControlEvent) {
    data::GameData* profile = data::GameData::getInstance();
    switch (clickHead(sender)) {
        case kCloseButton:
            close();
            break;
        case kQuitButton:
            quit();
            break;
        case kAboutButton:
            // The about dialog takes this dialog's place on the screen below.
            if (engine::Node* below = getParent())
                if (RefPtr<AboutLayer> about = AboutLayer::getLayer())
                    below->addChild(about, getLocalZOrder());
            // Closing comes after the about dialog is added, since getParent() and the z-order are
            // read from this dialog. It closes even when the about dialog could not be loaded.
            close();
            break;
        case kMusicButton:
            switchMusic();
            break;
        case kSoundButton:
            profile->setSoundOn(!profile->isSoundOn());
            updateToggleButtons();
            break;
        default:
            break;
    }
}

void PauseLayer::quit() {
    // The level scene is looked up before close(), while the parent chain is intact, and the
    // RefPtr keeps it alive until onBack() returns. In each branch, nothing after close() uses
    // this dialog.
    if (RefPtr<play::GameScene> scene{levelSceneBelow(this)}) {
        close();
        scene->onBack();
    } else if (liesOn<LevelLayer>(this)) {
        close();
        engine::Director::getInstance().replaceScene(MainScene::scene());
    } else if (liesOn<MainScene>(this)) {
        close();
        engine::Director::getInstance().end();
    } else {
        // Nowhere to quit to.
        close();
    }
}

void PauseLayer::switchMusic() {
    data::GameData* profile = data::GameData::getInstance();
    // The profile is changed first because the test below reads the new value: from off to on
    // starts the level music over a level scene and the menu music elsewhere, from on to off stops
    // it.
    profile->setMusicOn(!profile->isMusicOn());
    if (profile->isMusicOn()) {
        services::playMusicIfOn(levelSceneBelow(this) ? kLevelMusic : kMenuMusic);
    } else {
        engine::AudioEngine::getInstance().stopBackgroundMusic();
    }
    updateToggleButtons();
}

}  // namespace screens
