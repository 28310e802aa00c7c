/*
 * Checks how the Director sizes the view, switches scenes and runs tasks posted from other
 * threads, and how nodes order their children, enter and leave the tree and convert coordinates.
 * Most tests build a small tree and compare its state with values worked out by hand; those that
 * depend on frames step `driver`. The last test needs no scene and checks the shared random
 * generator for repeatability and range.
 */
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/random.h"
#include "engine/scene/actions.h"
#include "engine/scene/layer.h"
#include "test_support.h"

using namespace engine;

class DirectorTest : public engine::testing::EngineTest {};

TEST_F(DirectorTest, VisibleSizeFollowsFixedWidth) {
    struct Case {
        Size frame;
        Size visible;
    };
    // The width is fixed at 320 and the height follows the frame's shape, rounded up: 854 * 320 /
    // 480 = 569.33 gives 570, and 2400 * 320 / 1080 = 711.1 gives 712.
    for (auto c :
         {Case{{480, 854}, {320, 570}}, Case{{640, 960}, {320, 480}}, Case{{320, 480}, {320, 480}},
          Case{{1080, 2400}, {320, 712}}, Case{{720, 1280}, {320, 569}}}) {
        Director::getInstance().setFrameSize(c.frame);
        EXPECT_EQ(Director::getInstance().getVisibleSize(), c.visible)
            << c.frame.width << "x" << c.frame.height;
    }
}

TEST_F(DirectorTest, ReplaceFromInsideACallbackIsDeferredToNextFrame) {
    // Logs after the base class has entered and before it exits, so an entry in the log marks a
    // moment when the scene is still fully active.
    struct Tracked : Scene {
        std::vector<std::string>* log;
        std::string name;
        void onEnter() override {
            Scene::onEnter();
            log->push_back(name + ":enter");
        }
        void onExit() override {
            log->push_back(name + ":exit");
            Scene::onExit();
        }
    };
    std::vector<std::string> log;
    RefPtr<Tracked> a(new Tracked()), b(new Tracked());
    // Both scenes need the log pointer before either can enter, since `onEnter` writes through it.
    a->log = b->log = &log;
    a->name = "a";
    b->name = "b";
    Director::getInstance().replaceScene(a);
    driver->step();
    // Drops a's own entry from the log, leaving just what the replacement causes.
    log.clear();
    bool stillRunningAfterReplace = false;
    a->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] {
                                       Director::getInstance().replaceScene(b);
                                       // Read inside the callback, right after the request:
                                       // switching at once would take the scene away from under
                                       // its own running action.
                                       stillRunningAfterReplace =
                                           Director::getInstance().getRunningScene() == a.get();
                                   })}));
    driver->advance(0.1);
    EXPECT_TRUE(stillRunningAfterReplace);
    EXPECT_TRUE(log.empty());
    driver->step();
    // The old scene leaves before the new one enters.
    EXPECT_EQ(log, (std::vector<std::string>{"a:exit", "b:enter"}));
    EXPECT_EQ(Director::getInstance().getRunningScene(), b.get());
    // The scenes write to `log`; let them leave while it still exists.
    Director::getInstance().reset();
}

TEST_F(DirectorTest, TasksFromOtherThreadsRunOnTheMainThreadAtFrameStart) {
    std::vector<int> seen;
    bool onMain = true;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            runOnMainThread([&, i] {
                seen.push_back(i);
                onMain = onMain && mainThreadQueue().isMainThread();
            });
    });
    // After the join all three tasks are posted and the worker is gone, so an empty `seen` shows
    // that posting runs nothing by itself. It also means that `seen` is touched by one thread at a
    // time.
    worker.join();
    EXPECT_TRUE(seen.empty());
    driver->step();
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(onMain);
}

TEST_F(DirectorTest, ChildrenOrderedByZThenArrival) {
    auto parent = Node::create();
    std::vector<RefPtr<Node>> kids;
    // Tags equal the order of arrival. Sorted by z this gives tag 1 (z -1), tags 2 and 4 (z 0),
    // then tags 0 and 3 (z 1).
    int zs[] = {1, -1, 0, 1, 0};
    for (int i = 0; i < 5; ++i) {
        kids.push_back(Node::create());
        parent->addChild(kids.back(), zs[i], i);
    }
    std::vector<int> tags;
    for (auto& c : parent->getChildren()) tags.push_back(c->getTag());
    EXPECT_EQ(tags, (std::vector<int>{1, 2, 4, 0, 3}));
    parent->reorderChild(kids[2].get(), 5);
    EXPECT_EQ(parent->getChildren().back()->getTag(), 2);
}

TEST_F(DirectorTest, RemovedChildLeavesEvenWhenItsExitChangesTheSiblings) {
    // Children tagged 0..3 of a running parent; child 2 is removed, and on its way out it
    // changes its siblings.
    struct Leaving : Node {
        std::function<void()> onLeave;
        void onExit() override {
            Node::onExit();
            if (onLeave) onLeave();
        }
    };
    struct Case {
        const char* what;
        std::function<void(Node& parent)> change;
        std::vector<int> left;
    } cases[] = {
        {"nothing", [](Node&) {}, {0, 1, 3}},
        {"an earlier one leaves", [](Node& p) { p.removeChildByTag(0, true); }, {1, 3}},
        {"a later one leaves", [](Node& p) { p.removeChildByTag(3, true); }, {0, 1}},
        {"a new one comes", [](Node& p) { p.addChild(Node::create(), 0, 9); }, {0, 1, 3, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto parent = Node::create();
        // The parent must be running, otherwise removing the child would not call its `onExit`.
        scene->addChild(parent);
        RefPtr<Leaving> leaving(new Leaving());
        for (int tag = 0; tag < 4; ++tag)
            parent->addChild(tag == 2 ? RefPtr<Node>(leaving) : Node::create(), 0, tag);
        leaving->onLeave = [&c, p = parent.get()] { c.change(*p); };
        // `leaving` keeps its own reference, so the child can still be asked for its parent after
        // the removal.
        parent->removeChild(leaving.get(), true);
        std::vector<int> tags;
        for (auto& child : parent->getChildren()) tags.push_back(child->getTag());
        EXPECT_EQ(tags, c.left);
        EXPECT_EQ(leaving->getParent(), nullptr);
        parent->removeFromParent();
    }
}

TEST_F(DirectorTest, CoordinateConversionWithAnchorScaleAndRotation) {
    auto parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2);
    scene->addChild(parent);
    auto child = Node::create();
    child->setContentSize({20, 10});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(10, 10);
    parent->addChild(child);
    // The child's centre sits at (10,10) in the parent, i.e. (120,70) in the world.
    Vec2 centreWorld = child->convertToWorldSpace({10, 5});
    // The local point (10,5) is the child's anchor and lands on its position (10,10). The parent's
    // scale and position then give 100 + 2 * 10 = 120 and 50 + 2 * 10 = 70.
    EXPECT_NEAR(centreWorld.x, 120, 1e-4);
    EXPECT_NEAR(centreWorld.y, 70, 1e-4);
    Vec2 back = child->convertToNodeSpace({120, 70});
    EXPECT_NEAR(back.x, 10, 1e-4);
    EXPECT_NEAR(back.y, 5, 1e-4);
    // The box is in the parent's coordinates, without the parent's scale: the origin is the
    // position minus the anchor offset, (10 - 10, 10 - 5).
    EXPECT_EQ(child->getBoundingBox(), Rect(0, 5, 20, 10));

    child->setRotation(90);  // clockwise: the child's +x points down
    // Measured from the anchor, (5,0) turns into (0,-5), which is (10,5) in the parent and (100 +
    // 20, 50 + 10) in the world.
    Vec2 right = child->convertToWorldSpaceAR({5, 0});
    EXPECT_NEAR(right.x, 120, 1e-4);
    EXPECT_NEAR(right.y, 60, 1e-4);

    auto layer = Layer::create();
    layer->setPosition(30, 40);  // the anchor does not count for a layer's position
    EXPECT_NEAR(layer->convertToWorldSpace({0, 0}).x, 30, 1e-4);
    EXPECT_NEAR(layer->convertToWorldSpace({0, 0}).y, 40, 1e-4);
}

// The local transform is cached; every geometry setter must make it stale. Each case changes
// one thing after the transform was used and compares with a node built in its final state.
TEST_F(DirectorTest, GeometrySettersRefreshTheCachedTransform) {
    struct Case {
        const char* what;
        void (*change)(Node&);
    };
    const Case cases[] = {
        {"position", [](Node& n) { n.setPosition(7, -3); }},
        {"position x", [](Node& n) { n.setPositionX(9); }},
        {"position y", [](Node& n) { n.setPositionY(-4); }},
        {"anchor",
         [](Node& n) {
             n.setAnchorPoint({0.25f, 1});
         }},
        {"ignore anchor", [](Node& n) { n.setIgnoreAnchorPointForPosition(true); }},
        {"size",
         [](Node& n) {
             n.setContentSize({30, 12});
         }},
        {"scale", [](Node& n) { n.setScale(1.5f); }},
        {"scale x y", [](Node& n) { n.setScale(2, 0.5f); }},
        {"scale x", [](Node& n) { n.setScaleX(3); }},
        {"scale y", [](Node& n) { n.setScaleY(0.25f); }},
        {"rotation", [](Node& n) { n.setRotation(30); }},
    };
    // Size and anchor are both non-zero, giving an anchor offset of (10,5); without it, changing
    // the size or the anchor would not move the transform and those cases would prove nothing.
    auto start = [](Node& n) {
        n.setContentSize({20, 10});
        n.setAnchorPoint({0.5f, 0.5f});
        n.setPosition(10, 10);
    };
    for (const Case& c : cases) {
        auto used = Node::create();
        start(*used);
        (void)used->nodeToParentTransform();
        // The transform was computed just before, so a setter that failed to mark it stale would
        // leave the starting values in `a`.
        c.change(*used);
        auto fresh = Node::create();
        start(*fresh);
        c.change(*fresh);
        AffineTransform a = used->nodeToParentTransform(), b = fresh->nodeToParentTransform();
        // Exact comparison is fine here, because both nodes go through the same arithmetic from
        // the same values.
        EXPECT_TRUE(a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx &&
                    a.ty == b.ty)
            << c.what;
    }
    // A layer sets its geometry in its constructor; its first transform must see it.
    auto layer = Layer::create();
    EXPECT_EQ(layer->getBoundingBox().origin, Vec2(0, 0));
}

TEST_F(DirectorTest, LifecycleAndRunningFlag) {
    auto parent = Node::create();
    auto child = Node::create();
    parent->addChild(child);
    // Having a parent is not enough: a node runs once its topmost ancestor is part of the running
    // scene, and stops when that ancestor leaves.
    EXPECT_FALSE(child->isRunning());
    scene->addChild(parent);
    EXPECT_TRUE(child->isRunning());
    parent->removeFromParent();
    EXPECT_FALSE(child->isRunning());
}

TEST(RandomTest, SameSeedSameSequenceAndFractionsInRange) {
    Random& r = Random::shared();
    r.seed(42);
    std::vector<uint32_t> a;
    std::vector<long> la;
    for (int i = 0; i < 100; ++i) {
        a.push_back(r.arc4random());
        // Both kinds of draw alternate, and the second pass repeats the same order, so one `seed`
        // call has to reset everything they depend on.
        la.push_back(r.lrand48());
    }
    r.seed(42);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(a[i], r.arc4random());
        EXPECT_EQ(la[i], r.lrand48());
    }
    // lrand48 after srand48(0) matches the C library's sequence.
    r.seed(0);
    ::srand48(0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r.lrand48(), ::lrand48());
    int buckets[6] = {};
    for (int i = 0; i < 6000; ++i) {
        double f = r.fraction();
        ASSERT_GE(f, 0.0);
        ASSERT_LT(f, 1.0);
        ++buckets[r.arc4random() % 6];
    }
    // About 6000 / 6 = 1000 draws are expected in a bucket, so 800 leaves wide room for chance.
    // The seed set above makes the run repeatable.
    for (int b : buckets) EXPECT_GT(b, 800);
}
