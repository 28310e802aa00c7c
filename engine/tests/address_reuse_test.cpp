// A node allocated where a dead node lay must inherit nothing from it: not its place in the order
// of actions, not its paused state. Play must not depend on where the allocator puts a node.
#include <new>

#include "engine/scene/actions.h"
#include "engine/scene/director.h"
#include "engine/scene/node.h"
#include "test_support.h"

using namespace engine;

namespace {

// Every SlotNode lives at the same address, one at a time: the allocator's reuse made certain.
class SlotNode : public Node {
public:
    static RefPtr<SlotNode> create() { return RefPtr<SlotNode>(new SlotNode()); }
    static void* operator new(size_t size) {
        EXPECT_FALSE(taken_) << "one SlotNode at a time";
        EXPECT_LE(size, sizeof(slot_));
        taken_ = true;
        return slot_;
    }
    static void operator delete(void*) { taken_ = false; }
    static const void* address() { return slot_; }

private:
    alignas(std::max_align_t) static inline unsigned char slot_[sizeof(Node) + 256];
    static inline bool taken_ = false;
};

class AddressReuseTest : public engine::testing::EngineTest {};

}  // namespace

// The dead node had its element after `killer`'s; its successor, made in the same frame, must get
// its first step in the next frame like any node that gets its first action during an update.
TEST_F(AddressReuseTest, ANodeBornAtADeadNodesAddressStartsAtTheEndOfTheOrder) {
    auto killer = Node::create();
    scene->addChild(killer);
    RefPtr<SlotNode> dead = SlotNode::create();
    scene->addChild(dead);
    RefPtr<SlotNode> born;
    int frame = 0, bornFrame = -1;
    killer->runAction(Sequence::create({DelayTime::create(0.05f), CallFunc::create([&] {
                                            dead->removeFromParent();
                                            dead.reset();
                                            born = SlotNode::create();
                                            ASSERT_EQ(born.get(), SlotNode::address());
                                            scene->addChild(born);
                                            born->runAction(
                                                CallFunc::create([&] { bornFrame = frame; }));
                                        })}));
    dead->runAction(RepeatForever::create(DelayTime::create(1.0f)));
    int killFrame = -1;
    for (frame = 0; frame < 10 && bornFrame < 0; ++frame) {
        driver->step();
        if (born && killFrame < 0) killFrame = frame;
    }
    ASSERT_GE(killFrame, 0);
    EXPECT_EQ(bornFrame, killFrame + 1) << "the newcomer ran in the dead node's place";
}

// Paused state stays with the node that had it: a dead node's pause (it was outside the running
// tree) must not hold back the node born at its address, whether it runs actions or timers.
TEST_F(AddressReuseTest, ANodeBornAtADeadNodesAddressIsNotPaused) {
    {
        RefPtr<SlotNode> offTree = SlotNode::create();
        offTree->runAction(RepeatForever::create(DelayTime::create(1.0f)));
        offTree->scheduleOnce([](float) {}, 5.0f, "later");
        offTree->pause();
        ASSERT_TRUE(Director::getInstance().getScheduler().isTargetPaused(offTree.get()));
    }
    RefPtr<SlotNode> born = SlotNode::create();
    ASSERT_EQ(born.get(), SlotNode::address());
    scene->addChild(born);
    bool acted = false, ticked = false;
    born->runAction(
        Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { acted = true; })}));
    born->scheduleOnce([&](float) { ticked = true; }, 0.1f, "tick");
    driver->advance(0.5);
    EXPECT_TRUE(acted);
    EXPECT_TRUE(ticked);
    born->removeFromParent();
}
