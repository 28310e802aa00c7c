#include "demo/demo_scene.h"

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/layer.h"

namespace demo {

using namespace engine;

RefPtr<Scene> createDemoScene() {
    auto scene = Scene::create();
    auto layer = Layer::create();
    scene->addChild(layer);
    Size visible = Director::getInstance().getVisibleSize();
    // Nine nodes swinging in a row: enough to see actions, sequences and easing at work.
    for (int i = 0; i < 9; ++i) {
        auto n = Node::create();
        n->setContentSize({30, 30});
        n->setAnchorPoint({0.5f, 0.5f});
        n->setPosition(20 + 35 * i, visible.height / 2);
        n->setTag(i);
        float d = 0.4f + 0.05f * static_cast<float>(i);
        n->runAction(RepeatForever::create(Sequence::create(
            {EaseSineIn::create(MoveBy::create(d, {0, 60})), EaseSineOut::create(MoveBy::create(d, {0, -60})),
             RotateBy::create(0.2f, 90)})));
        layer->addChild(n);
    }
    return scene;
}

}  // namespace demo
