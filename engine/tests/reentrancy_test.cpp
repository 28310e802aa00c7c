// A callback, action, touch handler or observer may hold the last reference to a node whose
// destructor unschedules its own timers, stops its own actions and removes its own observers.
// Destroying such a holder must never happen while the list that owns it is half rewritten.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/notification_center.h"
#include "engine/scene/actions.h"
#include "engine/scene/layer.h"
#include "engine/scene/scheduler.h"
#include "test_support.h"

using namespace engine;

namespace {

// A node off the tree, like a piece whose removal has finished: when the last holder lets go it
// dies, and its destructor cleans up its own timers, actions and observers. It holds a child of
// its own kind in its timer, action and observer, so one death sets off a second one.
struct Piece : Node {
    // Static, so the count runs across tests; SetUp puts it back to 0 so that a leak in one test
    // does not show up in the next.
    static inline int alive = 0;
    Piece() { ++alive; }
    ~Piece() override { --alive; }

    // With nested set, one call makes two pieces and so adds 2 to alive. The inner one is captured
    // by the timer, the action and the observer of the outer one; once this function returns,
    // those three captures are its only holders, and it dies when the last of them is dropped. The
    // inner call passes false, which ends the recursion and leaves null in its own captures.
    static RefPtr<Piece> withOwnEntries(bool nested) {
        RefPtr<Piece> p(new Piece());
        RefPtr<Piece> inner = nested ? withOwnEntries(false) : nullptr;
        p->schedule([inner](float) {}, 0.1f, "own");
        p->schedule([](float) {}, 0.2f, "own2");
        // The repeating sequence has no end of its own, so its hold on the inner piece goes only
        // when the action is stopped.
        p->runAction(RepeatForever::create(
            Sequence::create({DelayTime::create(0.1f), CallFunc::create([inner] {})})));
        p->runAction(MoveBy::create(5.0f, {10, 0}));
        // The observer is tied to the piece by raw pointer. The counts in the tests can return to
        // 0 only if neither this entry nor the timers and actions above keep their own target
        // alive.
        Director::getInstance().getNotificationCenter().addObserver(p.get(), "ping",
                                                                    [inner](Ref*) {});
        return p;
    }
};

Scheduler& scheduler() {
    return Director::getInstance().getScheduler();
}
ActionManager& actions() {
    return Director::getInstance().getActionManager();
}
NotificationCenter& notifications() {
    return Director::getInstance().getNotificationCenter();
}

// Sets up two nodes on the scene: the holder, whose entries own the pieces, and the bystander,
// whose timer and action have to survive whatever happens to the holder's. A test makes pieces,
// gives the last reference to an entry, destroys that entry one way or another and then looks at
// Piece::alive and at the bystander.
class ReentrancyTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Piece::alive = 0;
        holder = Node::create();
        bystander = Node::create();
        scene->addChild(holder);
        scene->addChild(bystander);
        // Entries on both sides of the dying ones, so every compaction has to move survivors.
        bystander->schedule([this](float) { ++ticks; }, 0.1f, "tick");
        bystander->runAction(MoveBy::create(1.0f, {100, 0}));
    }
    void TearDown() override {
        // The fixture's references go before the base tears the engine down, and the count is read
        // last, so a piece still held by an entry that outlives both steps is reported as a leak.
        holder.reset();
        bystander.reset();
        EngineTest::TearDown();
        EXPECT_EQ(Piece::alive, 0);
    }
    // The bystander's timer and action went on untouched.
    void expectBystanderIntact(int minTicks) {
        EXPECT_GE(ticks, minTicks);
        EXPECT_TRUE(bystander->isScheduled("tick"));
        // The move takes 1 s in all, so another second finishes it however far it had come. Ending
        // at exactly 100 shows that it was neither dropped nor applied twice.
        driver->advance(1.0);
        EXPECT_FLOAT_EQ(bystander->getPositionX(), 100);
    }

public:  // the tables of cases below reach into the fixture
    using EngineTest::driver;
    RefPtr<Node> holder, bystander;
    int ticks = 0;
};

}  // namespace

// ---- Scheduler: the callback holding the piece dies ----

struct TimerCase {
    const char* name;
    // Runs before any time has passed, so none of the one-shots may have fired when it returns.
    std::function<void(ReentrancyTest&, Node* holder)> kill;  // empty: the one-shots fire and go
    bool othersStay = true;                                   // false: everything was cleared
    friend void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.name; }
};

class SchedulerReentrancyTest : public ReentrancyTest,
                                public ::testing::WithParamInterface<TimerCase> {};

// Six one-shots on the holder each own a pair of pieces, 12 in all. Either they fire and are
// dropped by the scheduler, or the case's kill removes them first; both ways every piece must be
// gone, and the timers around them must go on.
TEST_P(SchedulerReentrancyTest, CallbackHoldingTheLastReferenceDies) {
    int fired = 0;
    for (int i = 0; i < 6; ++i) {
        RefPtr<Piece> p = Piece::withOwnEntries(true);
        // The delays are 0.05, 0.10 and 0.15 s for i % 3 of 0, 1 and 2, so two one-shots share
        // each due time. The local p ends with the loop body, which leaves the copy in the
        // callback as the last reference.
        holder->scheduleOnce([p, &fired](float) { ++fired; }, 0.05f + 0.05f * float(i % 3),
                             "hit" + std::to_string(i));
    }
    holder->scheduleUpdate();
    auto later = Node::create();
    scene->addChild(later);
    int laterTicks = 0;
    later->schedule([&](float) { ++laterTicks; }, 0.1f, "late");
    EXPECT_EQ(Piece::alive, 12);

    if (GetParam().kill) {
        GetParam().kill(*this, holder.get());
        EXPECT_EQ(fired, 0);
    } else {
        // Half a second is well past the longest delay of 0.15 s, so all six have fired.
        driver->advance(0.5);
        EXPECT_EQ(fired, 6);
    }
    EXPECT_EQ(Piece::alive, 0);
    // A clear takes the timers of unrelated nodes too, so the late timer has to be added again
    // before its ticks can be counted.
    if (!GetParam().othersStay) {
        EXPECT_FALSE(later->isScheduled("late"));
        later->schedule([&](float) { ++laterTicks; }, 0.1f,
                        "late");  // and the scheduler still works
    }
    driver->advance(0.5);
    // A period of 0.1 s gives about five ticks in 0.5 s; asking for four leaves room for how the
    // frames fall.
    EXPECT_GE(laterTicks, 4);
    if (GetParam().othersStay) expectBystanderIntact(4);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SchedulerReentrancyTest,
    ::testing::Values(
        TimerCase{"FiredAndDropped", {}},
        TimerCase{"UnscheduledByKey",
                  [](ReentrancyTest&, Node* h) {
                      for (int i = 0; i < 6; ++i) h->unschedule("hit" + std::to_string(i));
                  }},
        TimerCase{"ReplacedByItsKey",
                  [](ReentrancyTest&, Node* h) {
                      // Scheduling under a key in use drops the old callback and its piece. The
                      // new delay of 10 s lies beyond the 1.5 s the test still runs, so the
                      // replacements stay pending.
                      for (int i = 0; i < 6; ++i)
                          h->scheduleOnce([](float) {}, 10, "hit" + std::to_string(i));
                  }},
        TimerCase{"OwnerCleanedUp", [](ReentrancyTest&, Node* h) { h->removeFromParent(true); }},
        TimerCase{"ClearedFromACallback",
                  [](ReentrancyTest& t, Node*) {
                      // The clear runs from inside a timer callback, while the scheduler is busy
                      // with its own list. The two steps must bring it about before the first
                      // one-shot is due at 0.05 s, as the test expects that none fired.
                      t.bystander->scheduleOnce([](float) { scheduler().clear(); }, 0, "clear");
                      t.driver->step();
                      t.driver->step();
                  },
                  false}),
    [](const ::testing::TestParamInfo<TimerCase>& info) { return std::string(info.param.name); });

// The first round removes the update callback, the second replaces it by scheduling the same
// target again. After p.reset() the callback is the only holder, so the pair has to live through a
// step and die at once with the callback.
TEST_F(ReentrancyTest, UpdateCallbackHoldingTheLastReferenceIsReplacedOrDropped) {
    for (bool replace : {false, true}) {
        RefPtr<Piece> p = Piece::withOwnEntries(true);
        scheduler().scheduleUpdate(holder.get(), 0, [p](float) {});
        p.reset();
        driver->step();
        EXPECT_EQ(Piece::alive, 2);
        if (replace) {
            scheduler().scheduleUpdate(holder.get(), 0, [](float) {});
        } else {
            scheduler().unscheduleUpdate(holder.get());
        }
        EXPECT_EQ(Piece::alive, 0);
    }
    expectBystanderIntact(0);
}

// Calling an empty std::function throws, so a null callback must not reach the lists. The update
// entry has no query here; that the frames below run through without a throw is its check.
TEST_F(ReentrancyTest, EmptyCallbacksAreNeverStoredOrCalled) {
    int calls = 0;
    holder->schedule([&](float) { ++calls; }, 0.1f, "k");
    holder->schedule(nullptr, 0.1f, "k");  // replaces the timer by nothing
    holder->scheduleOnce(nullptr, 0, "once");
    scheduler().scheduleUpdate(holder.get(), 0, nullptr);
    EXPECT_FALSE(holder->isScheduled("k"));
    EXPECT_FALSE(holder->isScheduled("once"));
    driver->advance(0.5);
    EXPECT_EQ(calls, 0);
}

// ---- ActionManager: the action holding the piece dies ----

struct ActionCase {
    const char* name;
    bool finishes;  // the action runs to its end; otherwise kill stops it first
    // Called once for each held action, so a kill that stops everything at its first call must
    // cope with being called again.
    std::function<void(ReentrancyTest&, Node* holder, Action* action)> kill;
    friend void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }
};

class ActionReentrancyTest : public ReentrancyTest,
                             public ::testing::WithParamInterface<ActionCase> {};

// Four sequences on the holder and one on a node of its own each own a pair of pieces, which makes
// 10. They run to their end or are stopped before any time passes.
TEST_P(ActionReentrancyTest, ActionHoldingTheLastReferenceDies) {
    const ActionCase& c = GetParam();
    int fired = 0;
    // Raw pointers that keep nothing alive. Once a kill has stopped all actions the rest of them
    // may point to destroyed ones, so only the case that stops a single action per call may use
    // its argument.
    std::vector<Action*> held;
    for (int i = 0; i < 4; ++i) {
        RefPtr<Piece> p = Piece::withOwnEntries(true);
        held.push_back(
            holder->runAction(Sequence::create({DelayTime::create(0.05f * float(i % 2 + 1)),
                                                CallFunc::create([p, &fired] { ++fired; })})));
        // Lands between the second and the third sequence and holds no piece, so the holder's list
        // has a survivor in its middle when the actions are stopped one by one.
        if (i == 1)
            holder->runAction(MoveBy::create(0.5f, {1, 0}));  // elements with several actions
    }
    // A node with a single action that holds a piece.
    auto single = Node::create();
    scene->addChild(single);
    {
        RefPtr<Piece> p = Piece::withOwnEntries(true);
        single->runAction(Sequence::create(
            {DelayTime::create(0.1f), CallFunc::create([p, &fired] { ++fired; })}));
    }
    EXPECT_EQ(Piece::alive, 10);
    if (c.finishes) {
        driver->advance(0.5);
        EXPECT_EQ(fired, 5);
    } else {
        for (Action* a : held) c.kill(*this, holder.get(), a);
        single->stopAllActions();
        EXPECT_EQ(fired, 0);
    }
    EXPECT_EQ(Piece::alive, 0);
    // No tick is asked for, since in the stopped cases no time has passed yet.
    expectBystanderIntact(0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ActionReentrancyTest,
    ::testing::Values(ActionCase{"Finished", true, {}},
                      ActionCase{"StoppedOneByOne", false,
                                 [](ReentrancyTest&, Node* h, Action* a) { h->stopAction(a); }},
                      ActionCase{"AllStopped", false,
                                 [](ReentrancyTest&, Node* h, Action*) { h->stopAllActions(); }},
                      ActionCase{"OwnerCleanedUp", false,
                                 [](ReentrancyTest&, Node* h, Action*) {
                                     // The first call takes the holder off the scene and the other
                                     // three find no parent. The fixture's reference keeps the
                                     // node itself alive.
                                     if (h->getParent()) h->removeFromParent(true);
                                 }}),
    [](const ::testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

// Three sequences would fire at 0.2 s, but a fourth clears the manager at 0.1 s from inside its
// own step. The bystander's move goes with the rest, which is why expectBystanderIntact is not
// used here.
TEST_F(ReentrancyTest, ActionManagerClearedFromARunningAction) {
    int after = 0;
    for (int i = 0; i < 3; ++i) {
        RefPtr<Piece> p = Piece::withOwnEntries(true);
        holder->runAction(Sequence::create(
            {DelayTime::create(0.2f), CallFunc::create([p, &after] { ++after; })}));
    }
    holder->runAction(
        Sequence::create({DelayTime::create(0.1f), CallFunc::create([] { actions().clear(); })}));
    driver->advance(0.5);
    EXPECT_EQ(after, 0) << "a cleared action must not run on";
    EXPECT_EQ(Piece::alive, 0);
    EXPECT_EQ(holder->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(bystander->getNumberOfRunningActions(), 0u);
    // The manager still works after.
    holder->runAction(MoveBy::create(0.2f, {5, 0}));
    driver->advance(0.5);
    EXPECT_FLOAT_EQ(holder->getPositionX(), 5);
}

// ---- NotificationCenter: the observer holding the piece goes ----

TEST_F(ReentrancyTest, ObserverHoldingTheLastReferenceIsRemoved) {
    struct Case {
        const char* name;
        std::function<void(Node* owner)> remove;
    };
    const Case cases[] = {
        {"by name", [](Node* o) { notifications().removeObserver(o, "hit"); }},
        {"all of its owner", [](Node* o) { notifications().removeAllObservers(o); }},
        {"during its own notification", [](Node* o) { notifications().postNotification("hit"); }},
        {"owner cleaned up", [](Node* o) { o->cleanup(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = Node::create();
        int heard = 0, others = 0;
        // This observer and the one added after the loop enclose the owner's three in the list, so
        // removing those must neither skip nor repeat a neighbour.
        notifications().addObserver(bystander.get(), "hit", [&](Ref*) { ++others; });
        for (int i = 0; i < 3; ++i) {
            RefPtr<Piece> p = Piece::withOwnEntries(true);
            Node* raw = owner.get();
            // The owner is captured by raw pointer so that its observer does not keep it alive.
            // Removing the entry is the last thing the callback does; nothing captured is read
            // after it.
            notifications().addObserver(raw, "hit", [p, raw, &heard](Ref*) {
                ++heard;
                notifications().removeObserver(raw, "hit");
            });
        }
        notifications().addObserver(bystander.get(), "hit", [&](Ref*) { ++others; });
        EXPECT_EQ(Piece::alive, 6);
        c.remove(owner.get());
        EXPECT_EQ(Piece::alive, 0);
        EXPECT_EQ(notifications().observerCount("ping"), 0u);
        notifications().postNotification("hit");
        // In the case that posts, the first of the three callbacks removes all three, so heard
        // stops at 1. The bystander's two observers hear both that post and the one above, 4 in
        // all; in the other cases they hear only the one above, 2.
        EXPECT_EQ(heard, std::string(c.name) == "during its own notification" ? 1 : 0);
        EXPECT_EQ(others, std::string(c.name) == "during its own notification" ? 4 : 2);
        // These observers refer to the local others, so they have to go before the loop body ends.
        notifications().removeAllObservers(bystander.get());
    }
}

// The node was never on the scene and nobody calls cleanup(), so its destructor alone has to
// remove the observer.
TEST_F(ReentrancyTest, NodeDestroyedWithoutCleanupTakesItsObserversAlong) {
    int heard = 0;
    {
        RefPtr<Node> n = Node::create();
        notifications().addObserver(n.get(), "hit", [&heard](Ref*) { ++heard; });
    }
    notifications().postNotification("hit");
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(notifications().observerCount("hit"), 0u);
}

// ---- TouchDispatcher: a handler goes while a touch is dispatched ----

namespace {
// Writes each touch event to a shared log and claims every touch. The log is written before
// onBegan runs and no member is touched after it, because the call may destroy the layer.
struct TouchLayer : Layer {
    std::vector<std::string>* log = nullptr;
    std::string name;
    std::function<void()> onBegan;
    bool touchBegan(Touch*) override {
        log->push_back(name + ":began");
        auto fn = onBegan;  // it may destroy this very layer, and with it onBegan
        if (fn) fn();
        return true;
    }
    void touchMoved(Touch*) override { log->push_back(name + ":moved"); }
    void touchEnded(Touch*) override { log->push_back(name + ":ended"); }
};

// Swallowing is off so that a layer which claims a touch does not hide it from the next ones. The
// lower priority number hears a touch first.
RefPtr<TouchLayer> touchLayer(const std::string& name, std::vector<std::string>* log,
                              int priority) {
    RefPtr<TouchLayer> l(new TouchLayer());
    l->name = name;
    l->log = log;
    l->setTouchMode(Layer::TouchMode::OneByOne);
    l->setTouchPriority(priority);
    l->setSwallowsTouches(false);
    l->setTouchEnabled(true);
    return l;
}
}  // namespace

TEST_F(ReentrancyTest, TouchHandlersDestroyedDuringDispatchHearNothingMore) {
    std::vector<std::string> log;
    RefPtr<TouchLayer> first = touchLayer("first", &log, 0);
    RefPtr<TouchLayer> second = touchLayer("second", &log, 1);
    RefPtr<TouchLayer> third = touchLayer("third", &log, 2);
    scene->addChild(first);
    scene->addChild(second);
    scene->addChild(third);
    TouchLayer* secondRaw = second.get();
    TouchLayer* thirdRaw = third.get();
    // The first destroys the second (a later handler) in its touchBegan; the third destroys
    // itself in its own touchBegan, after claiming the touch.
    first->onBegan = [secondRaw] { secondRaw->removeFromParent(); };
    third->onBegan = [thirdRaw] { thirdRaw->removeFromParent(); };
    // From here on the scene holds the only references, so removeFromParent() inside a callback
    // really destroys the layer.
    second.reset();
    third.reset();
    driver->touchDown({10, 10});
    driver->touchMove({12, 10});
    driver->touchUp({12, 10});
    // The second layer is gone before its turn and logs nothing. The third claimed the touch but
    // died in doing so, so only the first hears the move and the end.
    EXPECT_EQ(log, (std::vector<std::string>{"first:began", "third:began", "first:moved",
                                             "first:ended"}));
}

TEST_F(ReentrancyTest, TouchHandlerThatLeavesAndReturnsDuringItsBeganHearsOnlyTheNextTouch) {
    std::vector<std::string> log;
    RefPtr<TouchLayer> l = touchLayer("l", &log, 0);
    scene->addChild(l);
    TouchLayer* raw = l.get();
    // Limits the leaving and returning to the first touch, so the tap further down meets a layer
    // that stays registered throughout.
    bool once = true;
    l->onBegan = [raw, &once] {
        if (!once) return;
        once = false;
        // Switching off and on again registers the layer anew in the middle of its own touchBegan.
        // The claim belongs to the old registration, so the move and the end of this touch must
        // not reach the new one.
        raw->setTouchEnabled(false);
        raw->setTouchEnabled(true);
    };
    driver->touchDown({10, 10});
    driver->touchMove({12, 10});
    driver->touchUp({12, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"l:began"}));
    log.clear();
    driver->tap({10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"l:began", "l:ended"}));
}
