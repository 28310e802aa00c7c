// A kept world transform is the one worked out anew after any change above or at the node.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/scene/node.h"
#include "engine/scene/world_transform_cache.h"
#include "test_support.h"

using namespace engine;

namespace {

bool sameBits(const AffineTransform& x, const AffineTransform& y) {
    return std::memcmp(&x, &y, sizeof x) == 0;
}

class WorldTransformCacheTest : public engine::testing::EngineTest {};

TEST_F(WorldTransformCacheTest, FollowsEveryChangeAlongTheChain) {
    auto top = Node::create(), middle = Node::create(), leaf = Node::create();
    scene->addChild(top);
    top->addChild(middle);
    middle->addChild(leaf);
    top->setPosition({10.5f, 3});
    middle->setScale(1.5f);
    leaf->setPosition({7, 9});
    auto other = Node::create();
    scene->addChild(other);
    other->setRotation(30);

    WorldTransformCache cache;
    const std::function<void()> changes[] = {
        [] {},  // asked again unchanged
        [&] {
            top->setPosition({-4, 12.25f});
        },
        [&] { middle->setRotation(17); },
        [&] { leaf->setScale(0.5f, 2); },
        [&] {
            leaf->setAnchorPoint({0.5f, 0.5f});
        },
        [&] {
            leaf->setContentSize({30, 40});
        },  // moves the anchor in points
        [&] { top->setIgnoreAnchorPointForPosition(true); },
        [&] {
            // Moved under another parent at the same depth.
            RefPtr<Node> keep = middle;
            middle->removeFromParent(false);
            other->addChild(middle);
        },
        [&] {
            // A new parent in between: one level deeper.
            RefPtr<Node> keep = leaf;
            leaf->removeFromParent(false);
            auto extra = Node::create();
            extra->setPosition({1, 1});
            middle->addChild(extra);
            extra->addChild(leaf);
        },
        [&] {
            other->setPosition({2, 0});
        },
        [&] {
            RefPtr<Node> keep = leaf;
            leaf->removeFromParent(false);  // a root of its own
        },
    };
    int i = 0;
    for (auto& change : changes) {
        change();
        EXPECT_TRUE(sameBits(cache.of(*leaf), leaf->nodeToWorldTransform())) << "change " << i;
        EXPECT_TRUE(sameBits(cache.of(*leaf), leaf->nodeToWorldTransform())) << "again " << i;
        ++i;
    }
}

}  // namespace
