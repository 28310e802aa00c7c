/*
 * Creates the game scene's layer from its UI file and ties it to the loader and the animation
 * manager. node registers the class, loads the file and checks the root's type; the binding hooks
 * match names from that file to members and to the button handler. Loading the level is started
 * from onNodeLoaded. The manager's delegate points back at this object, so it is cleared whenever
 * the two part.
 */
#include "play/game_scene.h"

#include "base/essential_assets.h"
#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "engine/ui/ui_loader.h"

namespace play {

using engine::RefPtr;

RefPtr<GameScene> GameScene::create() {
    return RefPtr<GameScene>(new GameScene());
}

GameScene::GameScene() = default;

GameScene::~GameScene() {
    // The manager is reference counted and may outlive the scene; without this it would go on
    // calling a destroyed delegate.
    if (animationManager) animationManager->setDelegate(nullptr);
}

RefPtr<GameScene> GameScene::node() {
    engine::ui::ClassRegistry registry;
    registry.registerClass(kClassName, [] { return RefPtr<engine::Node>(GameScene::create()); });
    engine::ui::UILoader loader(registry);
    engine::ui::UIDocument doc = loader.loadFile(kUIFile);
    // Empty when the load gave no root or a root of another class; both are reported as a missing
    // asset.
    RefPtr<GameScene> layer = engine::refCast<GameScene>(doc.root);
    if (!layer) {
        ELOGE("GameScene", "%s did not give a GameScene", kUIFile);
        base::reportMissingAsset(kUIFile);
        return {};
    }
    layer->setAnimationManger(doc.animationManager);
    return layer;
}

RefPtr<engine::Scene> GameScene::scene() {
    RefPtr<engine::Scene> s = engine::Scene::create();
    // When the layer cannot be built the caller still gets a scene, only without this layer in it.
    if (RefPtr<GameScene> layer = node()) s->addChild(layer);
    return s;
}

bool GameScene::assignMember(const std::string& name, engine::Node* node) {
    using engine::ui::bindMember;
    // The chain stops at the first binding that returns true, and gives false when none does. The
    // strings must match the names used in the UI file, so renaming one means changing both
    // places.
    return bindMember(name, node, "bottomLayer", bottomLayer) ||
           bindMember(name, node, "layerBottom", layerBottom) ||
           bindMember(name, node, "gameLayer", gameLayer) ||
           bindMember(name, node, "layerStars", layerStars) ||
           bindMember(name, node, "lbScore", lbScore) ||
           bindMember(name, node, "lbLeftStep", lbLeftStep) ||
           bindMember(name, node, "lbCoins", lbCoins) ||
           bindMember(name, node, "layerTargetScore", layerTargetScore) ||
           bindMember(name, node, "layerTargetIce", layerTargetIce) ||
           bindMember(name, node, "layerTargetFruit", layerTargetFruit) ||
           bindMember(name, node, "layerTargetRation", layerTargetRation) ||
           bindMember(name, node, "lbScoreLabel", lbScoreLabel) ||
           bindMember(name, node, "lbStepLabel", lbStepLabel) ||
           bindMember(name, node, "lbLevelLabel", lbLevelLabel) ||
           bindMember(name, node, "lbLevelNumber", lbLevelNumber) ||
           bindMember(name, node, "spriteProgressStub", spriteProgressStub);
}

engine::ControlHandler GameScene::resolveControlHandler(const std::string& name) {
    return engine::ui::bindControlHandler(name, "onButtonClicked", this,
                                          &GameScene::onButtonClicked);
}

void GameScene::onNodeLoaded() {
    loadLevel();
}

void GameScene::setAnimationManger(RefPtr<engine::ui::AnimationManager> manager) {
    // The old manager is released from this delegate before it is replaced. Passing an empty
    // manager is allowed and just detaches.
    if (animationManager) animationManager->setDelegate(nullptr);
    animationManager = std::move(manager);
    if (animationManager) animationManager->setDelegate(this);
}

void GameScene::completedAnimationSequenceNamed(const std::string& name) {
    ELOGD("GameScene", "completedAnimationSequenceNamed: %s", name.c_str());
}

void GameScene::onAnimationCompleted() {
    ELOGD("GameScene", "GameScene::onAnimationCompleted");
}

}  // namespace play
