/*
 * Checks node actions, timers and per-frame updates by attaching nodes to the fixture's `scene`
 * and moving simulated time forward with `driver`. A test starts an action or timer, advances the
 * clock, then reads the node's state or the locals its callbacks wrote to. Those callbacks capture
 * locals by reference, so time has to advance while the locals are in scope. The priority test
 * calls the Director's scheduler directly instead, to get exactly two frames.
 */
#include <string>
#include <vector>

#include "engine/scene/actions.h"
#include "engine/scene/node.h"
#include "test_support.h"

using namespace engine;

class ActionsTest : public engine::testing::EngineTest {};

TEST_F(ActionsTest, SequenceEndsAtSumOfDurationsWhateverTheStep) {
    // 0.25 + 0.3 + 0.45 = 1.0 s; with 1/60 steps the overshoot of each part is carried.
    auto node = Node::create();
    scene->addChild(node);
    double firedAt = -1;
    node->runAction(Sequence::create({MoveBy::create(0.25f, {10, 0}), DelayTime::create(0.3f),
                                      MoveBy::create(0.45f, {0, 10}),
                                      CallFunc::create([&] { firedAt = driver->now(); })}));
    driver->advance(2.0);
    // Callbacks run on frame boundaries, so this one may come up to a frame late; 1e-6 absorbs
    // rounding.
    EXPECT_NEAR(firedAt, 1.0, 1.0 / 60 + 1e-6);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);
    EXPECT_FLOAT_EQ(node->getPositionY(), 10);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, CallbacksOfParallelSequencesKeepTheirOrder) {
    auto a = Node::create();
    auto b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    std::vector<std::string> order;
    a->runAction(Sequence::create(
        {DelayTime::create(0.2f), CallFunc::create([&] { order.push_back("a0.2"); })}));
    // Delays within a sequence add up: 0.1 + 0.2 = 0.3, so a's callback at 0.2 must land between
    // b's two, although a was started first.
    b->runAction(Sequence::create(
        {DelayTime::create(0.1f), CallFunc::create([&] { order.push_back("b0.1"); }),
         DelayTime::create(0.2f), CallFunc::create([&] { order.push_back("b0.3"); })}));
    driver->advance(0.5);
    EXPECT_EQ(order, (std::vector<std::string>{"b0.1", "a0.2", "b0.3"}));
}

TEST_F(ActionsTest, TagFindStopAndCount) {
    auto node = Node::create();
    scene->addChild(node);
    auto blink = RepeatForever::create(Blink::create(1.0f, 2));
    blink->setTag(101);
    node->runAction(blink);
    auto fall = MoveBy::create(1.0f, {0, -35});
    fall->setTag(102);
    node->runAction(fall);
    // A second action under tag 102: starting it must not replace the first, and stopping by tag
    // later has to reach both.
    auto fall2 = MoveBy::create(1.0f, {0, -35});
    fall2->setTag(102);
    node->runAction(fall2);
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);
    EXPECT_EQ(node->getNumberOfRunningActionsByTag(102), 2u);
    EXPECT_NE(node->getActionByTag(101), nullptr);
    driver->advance(0.3);
    node->stopActionByTag(101);
    EXPECT_EQ(node->getActionByTag(101), nullptr);
    EXPECT_TRUE(node->isVisible()) << "a stopped blink restores visibility";
    node->stopAllActionsByTag(102);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RemovedNodeStopsActionsAndTimers) {
    auto node = Node::create();
    scene->addChild(node);
    int calls = 0, ticks = 0;
    node->runAction(
        Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] { ++calls; })}));
    node->schedule([&](float) { ++ticks; }, 0.1f, "tick");
    driver->advance(0.25);
    // The count so far is the baseline, since what matters is that it stops growing, not how many
    // ticks fit in 0.25 s.
    int ticksBefore = ticks;
    node->removeFromParent();
    // Carries the clock to 1.25 s, well past the 0.5 s at which the callback would have run.
    driver->advance(1.0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ticks, ticksBefore);
    // The local `node` still owns the removed node, so it can be asked about its actions and
    // timers here.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(node->isScheduled("tick"));
}

TEST_F(ActionsTest, CallbackMayRemoveItsOwnNodeAndStopOthers) {
    auto node = Node::create();
    auto other = Node::create();
    scene->addChild(node);
    scene->addChild(other);
    bool after = false;
    // The callback needs its own copy of the pointer because `node` is reset before it runs. A
    // plain pointer also adds no reference, so removal from the tree can really release the node
    // while its action is running.
    Node* raw = node.get();
    node->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&, raw] {
                                          raw->removeFromParent();
                                          other->stopAllActions();
                                      }),
                                      CallFunc::create([&] { after = true; })}));
    other->runAction(MoveBy::create(1.0f, {100, 0}));
    node.reset();  // only the tree (and the running action) holds it now
    driver->advance(0.5);
    EXPECT_FALSE(after) << "the rest of a sequence on a removed node must not run";
    // Stopped at about 0.1 s of a 1 s move, `other` has covered roughly 10 of the 100 units.
    EXPECT_LT(other->getPositionX(), 100);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, CompositesAndEasing) {
    struct Case {
        const char* name;
        // A factory rather than a ready action, so the action is made inside the loop for the node
        // that will run it.
        std::function<RefPtr<Action>()> make;
        double at;
        Vec2 pos;
        float scale;
        uint8_t opacity;
    };
    std::vector<Case> cases = {
        {"spawn",
         [] {
             // The spawn lasts as long as its longest part: the move ends at 0.5 s, the scaling at
             // 1.0 s, and both results must still hold at 1.1 s.
             return Spawn::create({MoveTo::create(0.5f, {50, 0}), ScaleTo::create(1.0f, 2.0f)});
         },
         1.1,
         {50, 0},
         2.0f,
         255},
        {"repeat",
         [] {
             // Each round moves on from where the last one ended: 3 x 10 = 30, reached after 0.6 s
             // and unchanged at 1.0 s.
             return Repeat::create(MoveBy::create(0.2f, {10, 0}), 3);
         },
         1.0,
         {30, 0},
         1.0f,
         255},
        {"fade out", [] { return FadeOut::create(0.5f); }, 0.6, {0, 0}, 1.0f, 0},
        {"fade to", [] { return FadeTo::create(0.5f, 128); }, 0.6, {0, 0}, 1.0f, 128},
        {"ease sine in",
         [] {
             return EaseSineIn::create(MoveTo::create(1.0f, {100, 0}));
         },
         1.1,
         {100, 0},
         1.0f,
         255},
        {"place",
         [] {
             return Sequence::create({DelayTime::create(0.1f), Place::create({7, 8})});
         },
         0.2,
         {7, 8},
         1.0f,
         255},
    };
    for (auto& c : cases) {
        // A new node per case starts from position (0,0), scale 1 and opacity 255, the values a
        // case lists for whatever its action leaves alone.
        auto node = Node::create();
        scene->addChild(node);
        node->runAction(c.make());
        driver->advance(c.at);
        EXPECT_FLOAT_EQ(node->getPositionX(), c.pos.x) << c.name;
        EXPECT_FLOAT_EQ(node->getPositionY(), c.pos.y) << c.name;
        EXPECT_FLOAT_EQ(node->getScale(), c.scale) << c.name;
        EXPECT_EQ(node->getOpacity(), c.opacity) << c.name;
        node->removeFromParent();
    }
}

TEST_F(ActionsTest, EaseSineInStartsSlowly) {
    auto node = Node::create();
    scene->addChild(node);
    node->runAction(EaseSineIn::create(MoveTo::create(1.0f, {100, 0})));
    driver->advance(0.5);
    // A linear move would be at 50 halfway. The sine-in curve 1 - cos(t * pi / 2) gives about 0.29
    // at t = 0.5, so x is near 29.
    EXPECT_LT(node->getPositionX(), 50);
    EXPECT_GT(node->getPositionX(), 20);
}

TEST_F(ActionsTest, ActionsOnANodeOutsideTheTreeWaitUntilItEnters) {
    auto node = Node::create();
    node->runAction(MoveBy::create(0.5f, {10, 0}));
    // Twice the action's length passes outside the tree without any progress, and the whole move
    // still plays after the node enters.
    driver->advance(1.0);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);
    scene->addChild(node);
    driver->advance(1.0);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);
}

TEST_F(ActionsTest, SchedulerIntervalsDelaysAndPause) {
    auto node = Node::create();
    scene->addChild(node);
    int every = 0, once = 0, updates = 0;
    node->schedule([&](float) { ++every; }, 0.25f, "every");
    node->scheduleOnce([&](float) { ++once; }, 0.5f, "once");
    struct Updater : Node {
        int* n;
        void update(float) override { ++*n; }
    };
    RefPtr<Updater> u(new Updater());
    // `n` has no initial value, so it must be set before the first update can run.
    u->n = &updates;
    scene->addChild(u);
    u->scheduleUpdate();
    driver->advance(1.0);
    EXPECT_EQ(every, 4);
    EXPECT_EQ(once, 1);
    // One update per frame: 1.0 s in steps of 1/60 s is 60 calls.
    EXPECT_EQ(updates, 60);
    node->pause();
    driver->advance(1.0);
    EXPECT_EQ(every, 4);
    node->resume();
    driver->advance(0.5);
    // Paused time is not made up for: the half second after resuming adds 0.5 / 0.25 = 2 calls to
    // the 4 from before.
    EXPECT_EQ(every, 6);
    node->unschedule("every");
    driver->advance(1.0);
    EXPECT_EQ(every, 6);
}

TEST_F(ActionsTest, UpdatesRunByPriorityThenOrderOfScheduling) {
    Scheduler& scheduler = Director::getInstance().getScheduler();
    std::string order;
    // Only the addresses of these elements matter: they serve as the targets under which updates
    // are scheduled and later removed.
    int keys[8];
    auto add = [&](int key, int priority) {
        scheduler.scheduleUpdate(&keys[key], priority, [&order, key, &scheduler, &keys](float) {
            order += static_cast<char>('a' + key);
            // Scheduled during an update: it waits for the next frame, placed as any other.
            if (key == 0) scheduler.scheduleUpdate(&keys[7], -1, [&order](float) { order += 'h'; });
        });
    };
    // Priorities sort to b e (-1), a c f (0), d (1), equal ones in order of scheduling. In the
    // first frame a adds h at -1, so the second frame runs b e h a c f d.
    for (auto [key, priority] : {std::pair{0, 0}, {1, -1}, {2, 0}, {3, 1}, {4, -1}, {5, 0}})
        add(key, priority);
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    // The callbacks refer to locals of this test while the scheduler belongs to the Director, so
    // they must be removed before returning.
    for (int key = 0; key < 8; ++key) scheduler.unscheduleUpdate(&keys[key]);
    EXPECT_EQ(order,
              "beacfd"
              "behacfd");
}

TEST_F(ActionsTest, TimerMayUnscheduleItselfAndScheduleAnother) {
    auto node = Node::create();
    scene->addChild(node);
    int first = 0, second = 0;
    node->schedule(
        [&](float) {
            ++first;
            // The callback goes on using its captures after this call, so unscheduling must not
            // destroy the closure while it is running.
            node->unschedule("first");
            node->schedule([&](float) { ++second; }, 0.1f, "second");
        },
        0.1f, "first");
    driver->advance(0.55);
    EXPECT_EQ(first, 1);
    // The second timer starts counting when the first fires at about 0.1 s, so it fires near 0.2,
    // 0.3, 0.4 and 0.5 s within the 0.55 s.
    EXPECT_EQ(second, 4);
}
