/*
 * Checks the order in which touch handlers are asked and which of them hear the rest of a touch.
 * Recorders append "name:event" strings to one log per test, and comparing the whole log makes a
 * missing, extra or reordered call fail. The back key test counts calls on a layer instead.
 */
#include <string>
#include <vector>

#include "engine/scene/layer.h"
#include "engine/scene/touch.h"
#include "test_support.h"

using namespace engine;

namespace {

struct Recorder : TargetedTouchDelegate {
    std::string name;
    bool claim;
    std::vector<std::string>* log;
    // Runs inside touchBegan, so a test can change the dispatcher while a touch is being
    // delivered; left empty, it is skipped.
    std::function<void()> onBegan;
    Recorder(std::string n, bool c, std::vector<std::string>* l)
        : name(std::move(n)), claim(c), log(l) {}
    bool touchBegan(Touch*) override {
        log->push_back(name + ":began");
        if (onBegan) onBegan();
        return claim;
    }
    void touchMoved(Touch*) override { log->push_back(name + ":moved"); }
    void touchEnded(Touch*) override { log->push_back(name + ":ended"); }
    void touchCancelled(Touch*) override { log->push_back(name + ":cancelled"); }
};

// Moves are not recorded here, so a log without "std:moved" says nothing about whether standard
// handlers get them.
struct StandardRecorder : StandardTouchDelegate {
    std::vector<std::string>* log;
    explicit StandardRecorder(std::vector<std::string>* l) : log(l) {}
    void touchesBegan(const std::vector<Touch*>&) override { log->push_back("std:began"); }
    void touchesEnded(const std::vector<Touch*>&) override { log->push_back("std:ended"); }
};

using Log = std::vector<std::string>;

}  // namespace

class TouchTest : public engine::testing::EngineTest {
protected:
    TouchDispatcher& d() { return Director::getInstance().getTouchDispatcher(); }
};

TEST_F(TouchTest, PrioritySwallowAndClaimRouting) {
    Log log;
    Recorder dialog("dialog", true, &log), menu("menu", true, &log), board("board", true, &log);
    StandardRecorder std(&log);
    // Registered in the reverse of the expected order, so only the priorities can put dialog
    // (-129) ahead of menu (-128) and board (0).
    d().addTargetedDelegate(&board, 0, false);
    d().addTargetedDelegate(&menu, -128, true);
    d().addTargetedDelegate(&dialog, -129, true);
    d().addStandardDelegate(&std, 0);

    driver->tap({10, 10});
    EXPECT_EQ(log, (Log{"dialog:began", "dialog:ended"})) << "a swallowing claim hides the touch";

    log.clear();
    d().removeDelegate(&dialog);
    d().removeDelegate(&menu);
    driver->touchDown({1, 1});
    driver->touchMove({2, 2});
    driver->touchUp({2, 2});
    EXPECT_EQ(log, (Log{"board:began", "std:began", "board:moved", "board:ended", "std:ended"}))
        << "a claim without swallowing leaves the touch to standard handlers";
}

TEST_F(TouchTest, EqualPriorityLastRegisteredAskedFirst) {
    Log log;
    Recorder first("first", false, &log), second("second", false, &log),
        third("third", false, &log);
    // All three refuse the touch, so each one is asked despite its swallow flag. The -200 handler
    // leads, then the -128 pair runs newest first.
    d().addTargetedDelegate(&first, -128, true);
    d().addTargetedDelegate(&second, -128, true);
    d().addTargetedDelegate(&third, -200, true);
    driver->touchDown({0, 0});
    EXPECT_EQ(log, (Log{"third:began", "second:began", "first:began"}));
}

TEST_F(TouchTest, UnclaimedHandlerGetsNoMoves) {
    Log log;
    Recorder a("a", false, &log), b("b", true, &log);
    d().addTargetedDelegate(&a, -10, true);
    d().addTargetedDelegate(&b, 0, true);
    // The two steps give b two moves, while a, having returned false, hears only the began.
    driver->drag({0, 0}, {40, 0}, 2);
    EXPECT_EQ(log, (Log{"a:began", "b:began", "b:moved", "b:moved", "b:ended"}));
}

TEST_F(TouchTest, HandlersAddedOrRemovedDuringDispatch) {
    Log log;
    Recorder late("late", true, &log), victim("victim", true, &log);
    Recorder adder("adder", true, &log);
    adder.onBegan = [&] {
        d().addTargetedDelegate(&late, -500, true);
        d().removeDelegate(&victim);
    };
    // Adder claims without swallowing, so victim's silence comes from its removal and not from a
    // swallowed touch.
    d().addTargetedDelegate(&adder, 0, false);
    d().addTargetedDelegate(&victim, 10, false);
    driver->tap({0, 0});
    EXPECT_EQ(log, (Log{"adder:began", "adder:ended"}))
        << "added handler waits, removed one hears nothing";
    log.clear();
    // Late, now at -500, swallows this tap before adder is asked, so the hook does not run a
    // second time.
    driver->tap({0, 0});
    EXPECT_EQ(log, (Log{"late:began", "late:ended"}));
}

TEST_F(TouchTest, PriorityChangedDuringDispatchOrdersTheNextTouch) {
    Log log;
    Recorder high("high", false, &log), low("low", false, &log);
    low.onBegan = [&] { d().setPriority(&low, -100); };
    d().addTargetedDelegate(&high, -10, true);
    d().addTargetedDelegate(&low, 0, true);
    driver->tap({0, 0});
    // Without the hook the second tap changes no priority; low, now at -100, is asked before high
    // at -10.
    low.onBegan = nullptr;
    driver->tap({0, 0});
    EXPECT_EQ(log, (Log{"high:began", "low:began", "low:began", "high:began"}));
}

TEST_F(TouchTest, BackKeyReachesRegisteredLayers) {
    struct BackLayer : Layer {
        int backs = 0;
        void keyBackClicked() override { ++backs; }
    };
    // This reference keeps the layer alive after removeFromParent, so its count can still be read.
    RefPtr<BackLayer> layer(new BackLayer());
    layer->setKeypadEnabled(true);
    driver->pressBack();
    EXPECT_EQ(layer->backs, 0) << "a layer outside the tree is not registered";
    scene->addChild(layer);
    driver->pressBack();
    EXPECT_EQ(layer->backs, 1);
    layer->removeFromParent();
    driver->pressBack();
    EXPECT_EQ(layer->backs, 1);
}
