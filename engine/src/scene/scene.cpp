/*
 * Builds scenes as large as the director's visible area at construction time, with a centred
 * anchor point.
 */
#include "engine/scene/scene.h"

#include "engine/scene/director.h"

namespace engine {

RefPtr<Scene> Scene::create() {
    return RefPtr<Scene>(new Scene());
}

Scene::Scene() {
    ignoreAnchor_ = true;
    anchorPoint_ = Vec2(0.5f, 0.5f);
    contentSize_ = Director::getInstance().getVisibleSize();
}

}  // namespace engine
