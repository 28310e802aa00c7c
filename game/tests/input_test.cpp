// The player's side of the level scene: the intro, touches and drags, the booster bar, the back
// key. Level 8 of chapter 1 (no tutorial, boosters offered) unless a case needs another.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "data/game_data.h"
#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "engine/text/label_bmfont.h"
#include "engine/ui/control_button.h"
#include "play/level_end.h"
#include "play/scene_dialogs.h"
#include "scene_harness.h"

namespace {

using engine::Vec2;
using play::GameScene;
using play::SceneDialogs;

// Drives the level scene with simulated touches, button taps and the back key, then checks the
// scene's fields, the profile, the captured log lines and the dialogs asked for. A case opens a
// level, stages cells where the outcome depends on them, sends input, and lets the board settle
// before it reads moves or coins. Some checks come deliberately before the settle, since a swap or
// a booster changes state as soon as it begins. The log and the list of requested dialogs start
// afresh with each test, while the profile carries over between levels opened within one test.
class InputTest : public scenetest::SceneTest {
protected:
    // Passing null still leaves an object behind SceneDialogs::get(), and its list of requests is
    // what the tests read.
    void SetUp() override {
        SceneTest::SetUp();
        SceneDialogs::set(nullptr);
        // Copies each log line into the fixture, so that a test can count what the scene reported.
        engine::setLogSink([this](engine::LogPriority, const std::string&,
                                  const std::string& line) { logs.push_back(line); });
    }
    // The sink captured this fixture, so it has to be taken off before the fixture is destroyed.
    void TearDown() override {
        engine::setLogSink({});
        SceneDialogs::set(nullptr);
        SceneTest::TearDown();
    }

    // Counts lines that match in full, so "move right" is not found inside a longer line.
    int logged(const std::string& line) const {
        return static_cast<int>(std::count(logs.begin(), logs.end(), line));
    }
    // For report lines that carry more than the test cares about: any line with `part` somewhere
    // in it counts once.
    int loggedContaining(const std::string& part) const {
        return static_cast<int>(std::count_if(logs.begin(), logs.end(), [&](const std::string& l) {
            return l.find(part) != std::string::npos;
        }));
    }
    const std::vector<std::string>& requests() const { return SceneDialogs::get().requests(); }
    data::GameData& profile() { return *data::GameData::getInstance(); }

    // Opens a level and returns before its intro has run.
    GameScene* startLevel(int n) {
        data::GameData::getInstance()->setCurrentLevel(n);
        engine::Director::getInstance().replaceScene(GameScene::scene());
        // One step lets the director bring in the new scene before its children are searched.
        driver->step();
        // Cleared first so that a level which failed to open gives null instead of the previous
        // scene; callers assert on the result.
        scene = nullptr;
        for (auto& c : engine::Director::getInstance().getRunningScene()->getChildren())
            if (auto* g = dynamic_cast<GameScene*>(c.get())) scene = g;
        return scene;
    }

    engine::Node* bottomChild(int tag) const { return scene->layerBottom->getChildByTag(tag); }
    // Null when the tag is absent or belongs to something other than a button. Callers use the
    // result unchecked, so pass only the tag of a button.
    engine::ControlButton* button(int tag) const {
        return dynamic_cast<engine::ControlButton*>(bottomChild(tag));
    }
    // A missing label gives "?", which matches no price, so the comparison fails instead of
    // crashing.
    std::string priceLabel(int tag) const {
        auto* label = dynamic_cast<engine::LabelBMFont*>(bottomChild(tag));
        return label ? label->getString() : "?";
    }
    // A real tap in the middle of a button of the bottom bar.
    void press(int tag) {
        engine::Node* b = bottomChild(tag);
        // This assertion leaves only the helper, not the calling test, which runs on without a
        // tap.
        ASSERT_NE(b, nullptr);
        engine::Rect box = b->getBoundingBox();
        // The bounding box is in the coordinates of the button's parent, so it is the bar that
        // converts the point to world space, not the button.
        driver->tap(scene->layerBottom->convertToWorldSpace({box.midX(), box.midY()}));
    }
    // Call it before pressing a booster; otherwise the first press brings up the introduction
    // message, which takes the next tap.
    void introduceAllBoosters() {
        for (int id : {1001, 1002, 1003}) profile().setPropIntroed(id, true);
    }

    std::vector<std::string> logs;
};

TEST_F(InputTest, IntroSlidesTheBoardInAndHoldsInputUntilTheBannerHasGone) {
    ASSERT_TRUE(startLevel(8));
    Vec2 home = scene->bottomLayer->getPosition();
    EXPECT_GT(home.x, 300) << "starts at the right edge of the screen";
    ASSERT_EQ(scene->overlayLayer->getChildrenCount(), 1u) << "the intro banner";
    engine::Node* banner = scene->overlayLayer->getChildren().front().get();
    float top = engine::Director::getInstance().getVisibleSize().height;
    // Above the top edge at first: the banner drops in from outside the screen.
    EXPECT_GT(banner->getPositionY(), top);

    wait(1.5);
    EXPECT_NEAR(banner->getPositionY(), top / 2, 0.5f) << "the banner rests in the middle";
    EXPECT_FALSE(scene->hasShowIn);
    EXPECT_FALSE(scene->isInputAccepted());
    // The board is already visible by now, so the touch lands on a place where input would count
    // later.
    driver->touchDown(cellCentre(4, 4));
    EXPECT_EQ(scene->touchCandy, nullptr) << "a touch during the intro selects nothing";
    driver->touchUp(cellCentre(4, 4));

    wait(2.1);  // 3.6 s after entry
    EXPECT_TRUE(scene->hasShowIn);
    EXPECT_TRUE(scene->isInputAccepted());
    EXPECT_EQ(scene->overlayLayer->getChildrenCount(), 0u);
    // The clip and the board slide as two separate nodes and must end at the same x, or the board
    // would be cut off at one side.
    EXPECT_FLOAT_EQ(scene->boardClip->getPositionX(), scene->bottomLayer->getPositionX());
    EXPECT_EQ(logged("onEnter"), 1);
}

TEST_F(InputTest, ScoreGoalBannerNamesTheThreshold) {
    ASSERT_TRUE(startLevel(1));
    engine::Node* banner = scene->overlayLayer->getChildren().front().get();
    std::string text;
    for (auto& c : banner->getChildren())
        if (auto* l = dynamic_cast<engine::LabelBMFont*>(c.get())) text = l->getString();
    EXPECT_EQ(text, "Reach " + std::to_string(scene->levelItem->onestar) + " points!");
}

TEST_F(InputTest, DragsSwapPastHalfADrawnCellAlongTheirMainDirection) {
    struct Case {
        float x, y;        // the drag in cells as drawn
        const char* move;  // nullptr: no swap
    };
    const Case cases[] = {
        {0.45f, 0, nullptr},        {-0.45f, 0, nullptr},       {0, 0.45f, nullptr},
        {0, -0.45f, nullptr},       {0.3f, 0.3f, nullptr},      {0.55f, 0, "move right"},
        {-0.55f, 0, "move left"},   {0, 0.55f, "move up"},      {0, -0.55f, "move down"},
        {1, 0, "move right"},       {0.6f, 0.6f, "move right"}, {-0.6f, 0.6f, "move left"},
        {0.3f, -0.8f, "move down"},
    };
    ASSERT_TRUE(openLevel(8));
    // The size of a cell on screen, board scale included, because the swap threshold is measured
    // on the board as drawn.
    const float cell = play::kCellSize * scene->boardScale();
    for (const Case& raw : cases) {
        // The same case with its drag turned from cells into screen units.
        struct {
            Vec2 d;
            const char* move;
        } c{{raw.x * cell, raw.y * cell}, raw.move};
        SCOPED_TRACE(testing::Message() << "drag " << raw.x << "," << raw.y << " cells");
        // The counts below must cover this drag alone.
        logs.clear();
        Vec2 from = cellCentre(4, 4);
        // Holds the piece itself, so that it can be recognised after the swap has put it into
        // another cell.
        engine::RefPtr<play::Candy> piece = scene->candyAt(4, 4);
        driver->touchDown(from);
        EXPECT_EQ(scene->touchCandy, piece);
        // The swap begins during the movement, without waiting for the finger to lift. A drag of
        // 0.45 cells is too short and 0.55 is enough; (0.3, 0.3) passes on neither axis; (0.6,
        // 0.6) is a tie and goes sideways; (0.3, -0.8) goes down.
        driver->touchMove(from + c.d);
        int moves =
            logged("move right") + logged("move left") + logged("move up") + logged("move down");
        EXPECT_EQ(moves, c.move ? 1 : 0);
        if (c.move) {
            EXPECT_EQ(logged(c.move), 1);
            // The swap has begun: the piece already belongs to its neighbour's cell.
            EXPECT_TRUE(scene->poping);
            EXPECT_NE(scene->candyAt(4, 4), piece);
            driver->touchMove(from + c.d + c.d);  // the rest of the drag changes nothing
            EXPECT_EQ(logged("move right") + logged("move left") + logged("move up") +
                          logged("move down"),
                      1);
        } else {
            EXPECT_FALSE(scene->poping);
            EXPECT_EQ(scene->candyAt(4, 4), piece);
        }
        driver->touchUp(from + c.d);
        EXPECT_EQ(scene->touchCandy, nullptr);
        // A swap leaves pieces moving, and the next drag would be refused until the board is
        // still.
        settle();
    }
}

// Row 1 of level 8 staged so that swapping (4, 1) with its right neighbour lines up three of
// colour 1 at (2..4, 1); the other taps make no line.
TEST_F(InputTest, ATapSelectsAndATapOnANeighbourSwaps) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> taps;
        bool swaps;
        const char* selectedAfter;  // "x,y" or "" for none
    };
    const Case cases[] = {
        {"piece then neighbour", {{4, 1}, {5, 1}}, true, ""},
        {"neighbour then piece", {{5, 1}, {4, 1}}, true, ""},
        {"the same piece twice lets it go", {{4, 1}, {4, 1}}, false, ""},
        {"let go, then a neighbour is a new selection", {{4, 1}, {4, 1}, {5, 1}}, false, "5,1"},
        {"a piece two cells away is selected instead", {{4, 1}, {6, 1}}, false, "6,1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(openLevel(8));
        // From column 2, row 1 reads 1 1 2 1 3; after the swap it reads 1 1 1 2 3. The cells above
        // and below columns 4 and 5 get other colours, so no vertical line can form through the
        // swapped pieces.
        put(2, 1, 1);
        put(3, 1, 1);
        put(4, 1, 2);
        put(5, 1, 1);
        put(6, 1, 3);
        put(4, 0, 4);
        put(4, 2, 5);
        put(5, 0, 4);
        put(5, 2, 5);
        int moves = scene->goals().movesLeft;
        // Each pair is one full tap, down and up, in the order listed.
        for (auto [x, y] : c.taps) tap(x, y);
        // Read before the settle, while the state is still what the last tap left.
        engine::RefPtr<play::Candy> selected = scene->selectedCandy;
        std::string at =
            selected ? std::to_string(selected->getX()) + "," + std::to_string(selected->getY())
                     : "";
        EXPECT_EQ(at, c.selectedAfter);
        if (selected) {
            EXPECT_TRUE(selected->getActionByTag(GameScene::kSelectedTag))
                << "the selected piece shows it";
        }
        settle();
        // A swap that makes a line costs exactly one move; selecting and letting go cost none.
        EXPECT_EQ(scene->goals().movesLeft, c.swaps ? moves - 1 : moves);
    }
}

TEST_F(InputTest, ATwitchIsATapAndASwapLetsTheSelectionGo) {
    ASSERT_TRUE(openLevel(8));
    const float cell = play::kCellSize * scene->boardScale();
    Vec2 from = cellCentre(4, 4);
    driver->touchDown(from);
    // 0.3 of a cell across and 0.2 down: both under the half cell that would make it a drag.
    driver->touchMove(from + Vec2(0.3f * cell, -0.2f * cell));
    driver->touchUp(from + Vec2(0.3f * cell, -0.2f * cell));
    ASSERT_EQ(scene->selectedCandy, scene->candyAt(4, 4))
        << "a small slip of the finger still selects";
    // Kept so that the piece can be checked after the selection is gone, even if the swap removed
    // it from the board.
    engine::RefPtr<play::Candy> piece = scene->selectedCandy;
    // The swap is made well away from the selected piece: any swap drops the selection, not just
    // one that involves it.
    swap(2, 2, 'r');
    EXPECT_EQ(scene->selectedCandy, nullptr);
    EXPECT_FALSE(piece->getActionByTag(GameScene::kSelectedTag));
    // Letting go also has to undo the scaling that marks a selected piece, or it would stay at
    // whatever size it had at that moment.
    EXPECT_FLOAT_EQ(piece->getScale(), 1.0f);
}

TEST_F(InputTest, DragsOffTheBoardOrIntoAHoleSwapNothing) {
    ASSERT_TRUE(openLevel(8));
    // (8,8) is the top right corner; (0,6) is a hole of level 8's board beside (1,6).
    const std::tuple<int, int, char> drags[] = {{8, 8, 'r'}, {8, 8, 'u'}, {0, 8, 'l'}, {1, 6, 'l'}};
    for (auto [x, y, dir] : drags) {
        SCOPED_TRACE(testing::Message() << x << "," << y << " " << dir);
        engine::RefPtr<play::Candy> piece = scene->candyAt(x, y);
        ASSERT_TRUE(piece);
        swap(x, y, dir);
        // Checked at once, without settling: not even a swap that goes back again may have begun.
        EXPECT_FALSE(scene->poping);
        EXPECT_EQ(scene->candyAt(x, y), piece);
    }
}

TEST_F(InputTest, TouchesOffTheBoardOrWhileAMovePlaysSelectNothing) {
    ASSERT_TRUE(openLevel(8));
    // Five units outside the board is a small negative fraction of a cell. Truncating it toward
    // zero would give index 0, so the scene has to round down or check the edges first.
    Vec2 o = scene->boardOrigin();
    // Just left of the first column and just below the first row: off the board, not in cell 0.
    for (Vec2 p : {Vec2(o.x - 5, cellCentre(0, 0).y), Vec2(cellCentre(0, 0).x, o.y - 5)}) {
        driver->touchDown(p);
        EXPECT_EQ(scene->touchCandy, nullptr);
        driver->touchUp(p);
    }
    // Set by hand to stand for a running move, and cleared again so that the last touch is
    // accepted.
    scene->poping = true;
    driver->touchDown(cellCentre(4, 4));
    EXPECT_EQ(scene->touchCandy, nullptr);
    driver->touchUp(cellCentre(4, 4));
    scene->poping = false;
    driver->touchDown(cellCentre(0, 8));
    EXPECT_EQ(scene->touchCandy.get(), scene->candyAt(0, 8)) << "a corner cell of the board";
    driver->touchUp(cellCentre(0, 8));
}

TEST_F(InputTest, BoosterPricesGrowByFivePerUseInALevel) {
    struct Case {
        int tag, purchases, firstPrice, weight;
    };
    // Third hammer 20, second fruit booster 20, fourth shuffle 20.
    const Case cases[] = {{1, 3, 10, 1}, {2, 2, 15, 100}, {3, 4, 5, 10000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "booster " << c.tag);
        introduceAllBoosters();
        // Enough for each run: the hammers cost 10 + 15 + 20 = 45, the fruit boosters 15 + 20 = 35
        // and the shuffles 5 + 10 + 15 + 20 = 50.
        profile().setCoinsCount(200);
        ASSERT_TRUE(openLevel(8));
        for (int i = 0; i < c.purchases; ++i) {
            int before = profile().getCoinsCount();
            press(c.tag);
            if (c.tag == 3) {
                settle();  // the shuffle holds input until the board is still again
            } else {
                EXPECT_EQ(profile().getCoinsCount(), before) << "arming costs nothing";
                EXPECT_TRUE(button(c.tag)->isEnabled()) << "an armed booster can be put away";
                // Puts a plain piece back each time, since the fruit booster has striped the last
                // one and does nothing on a special.
                put(4, 4, 1);
                tap(4, 4);  // paid as it is used
                settle();
            }
            // The first use costs the first price and each further one 5 more, so the third hammer
            // takes 10 + 5 * 2 = 20.
            EXPECT_EQ(before - profile().getCoinsCount(), c.firstPrice + 5 * i) << "use " << i + 1;
        }
        // The label already shows the price of the next use: after three hammers, 10 + 5 * 3 = 25.
        EXPECT_EQ(priceLabel(10 + c.tag), std::to_string(c.firstPrice + 5 * c.purchases));
        // One number holds all three counts: a hammer adds 1, a fruit booster 100 and a shuffle
        // 10000. Two fruit boosters give 200, four shuffles 40000.
        EXPECT_EQ(scene->usedPropCount, c.purchases * c.weight);
        EXPECT_EQ(scene->lbCoins->getString(), std::to_string(profile().getCoinsCount()));
    }
}

TEST_F(InputTest, TwoHammersAndAShuffleReadAsOneTenThousandAndTwoUnits) {
    introduceAllBoosters();
    ASSERT_TRUE(openLevel(8));
    press(1);
    tap(4, 4);
    settle();
    press(1);
    tap(4, 4);
    settle();
    press(3);
    // 1 + 1 + 10000. It is read without settling, so the shuffle is counted as soon as it is
    // pressed. The 50 starting coins cover the 10 + 15 + 5 spent.
    EXPECT_EQ(scene->usedPropCount, 10002);
}

TEST_F(InputTest, ABoosterNeedsItsPriceInCoinsToArmAndToBeUsed) {
    introduceAllBoosters();
    profile().setCoinsCount(10);
    ASSERT_TRUE(openLevel(8));
    press(1);
    EXPECT_EQ(scene->m_propType, 1);
    EXPECT_TRUE(requests().empty());

    press(2);  // 15 coins wanted, 10 held
    EXPECT_EQ(requests(), std::vector<std::string>{"noCoins"});
    EXPECT_EQ(scene->m_propType, 1) << "the hammer stays armed";
    // A refused press must not count as a purchase, or the price would rise without anything being
    // bought.
    EXPECT_EQ(scene->fruitBuyCount, 0);
    EXPECT_EQ(priceLabel(12), "15");
    // The press is reported whether it armed something or not.
    EXPECT_EQ(loggedContaining(R"("id":"click_prop","params":{"type":"hammer"})"), 1);
    EXPECT_EQ(loggedContaining(R"("id":"click_prop","params":{"type":"fruit"})"), 1);

    tap(4, 4);
    EXPECT_EQ(profile().getCoinsCount(), 0) << "exactly the price is enough";
    EXPECT_EQ(scene->lbCoins->getString(), "0");
    settle();

    // Coins spent elsewhere while a booster waits: using it opens the no-coins dialog instead.
    profile().setCoinsCount(15);
    // One hammer has been used in this level, so the next costs 15: the 15 coins arm it, but the 5
    // left afterwards cannot pay for it.
    press(1);
    profile().setCoinsCount(5);
    engine::RefPtr<play::Candy> piece = scene->candyAt(4, 4);
    tap(4, 4);
    EXPECT_EQ(scene->candyAt(4, 4), piece) << "nothing smashed";
    // A use that cannot be paid also puts the booster away, unlike the refused press above, which
    // left the hammer armed.
    EXPECT_EQ(scene->m_propType, 0);
    EXPECT_EQ(profile().getCoinsCount(), 5);
    EXPECT_EQ(requests().back(), "noCoins");
}

TEST_F(InputTest, EachBoosterIsIntroducedOnItsFirstPurchaseEver) {
    // Bar tags and guide ids run in opposite directions: tag 1 goes with 1003 and tag 3 with 1001.
    const std::pair<int, int> boosters[] = {{1, 1003}, {2, 1002}, {3, 1001}};
    profile().setCoinsCount(200);
    for (auto [tag, guideId] : boosters) {
        SCOPED_TRACE(testing::Message() << "booster " << tag);
        // Both visits share one profile, so the flag set on the first is what keeps the second
        // quiet.
        for (int visit = 0; visit < 2; ++visit) {
            ASSERT_TRUE(openLevel(8));
            press(tag);
            if (visit == 0) {
                ASSERT_TRUE(scene->guideLayer);
                EXPECT_EQ(scene->guideLayer->guideId(), guideId);
                EXPECT_TRUE(scene->guideLayer->isVisible());
                // Marked as introduced when the message is shown, before the player has dismissed
                // it.
                EXPECT_TRUE(profile().isPropIntroed(guideId));
                tap(0, 8);  // dismisses the message
                EXPECT_FALSE(scene->guideLayer->guiding);
                EXPECT_FALSE(scene->guideLayer->isVisible());
            } else {
                EXPECT_FALSE(scene->guideLayer) << "a later level does not introduce it again";
            }
        }
    }
}

TEST_F(InputTest, HammerSmashesAPieceWithoutAMoveButSelectsFruit) {
    introduceAllBoosters();
    ASSERT_TRUE(openLevel(8));
    put(4, 4, play::TYPE_FRUIT_XR);
    int moves = scene->goals().movesLeft;
    press(1);

    // Down and up are sent separately here because the hammer strikes on touch-down; a whole tap
    // would hide that.
    driver->touchDown(cellCentre(4, 4));
    EXPECT_EQ(scene->touchCandy.get(), scene->candyAt(4, 4)) << "the fruit is selected";
    EXPECT_EQ(scene->m_propType, 1);
    EXPECT_FALSE(scene->poping);
    driver->touchUp(cellCentre(4, 4));
    EXPECT_EQ(scene->candyAt(4, 4)->piece().type, play::TYPE_FRUIT_XR);
    // Touching fruit must not use up the hammer, so nothing has been reported yet.
    EXPECT_EQ(logged("PROP_HAMMER"), 0);

    driver->touchDown(cellCentre(3, 4));
    // Reported before the finger lifts, and the struck piece is not selected as well.
    EXPECT_EQ(logged("PROP_HAMMER"), 1);
    EXPECT_EQ(scene->touchCandy, nullptr);
    EXPECT_TRUE(button(1)->isEnabled());
    driver->touchUp(cellCentre(3, 4));
    settle();
    EXPECT_EQ(scene->goals().movesLeft, moves);
    EXPECT_EQ(scene->m_propType, 0) << "disarmed by the settle after its use";
}

TEST_F(InputTest, FruitBoosterStripesAPlainPieceAndIgnoresSpecials) {
    introduceAllBoosters();
    ASSERT_TRUE(openLevel(8));
    // The special sits in the cell tapped first, and the plain piece of colour 3 beside it is the
    // one to be striped.
    put(4, 4, 2, play::POWER_S);
    put(3, 4, 3);
    int moves = scene->goals().movesLeft;
    press(2);

    tap(4, 4);
    EXPECT_EQ(scene->candyAt(4, 4)->piece().power, play::POWER_S) << "a special stays as it is";
    EXPECT_EQ(scene->m_propType, 2) << "and the booster stays armed";

    tap(3, 4);
    // The piece keeps its colour; only its power changes.
    EXPECT_EQ(scene->candyAt(3, 4)->piece().type, 3);
    EXPECT_EQ(scene->candyAt(3, 4)->piece().power, play::POWER_H);
    // Disarmed right away, unlike the hammer, since there is no cascade to wait for.
    EXPECT_EQ(scene->m_propType, 0);
    EXPECT_TRUE(button(2)->isEnabled());
    EXPECT_FALSE(scene->poping) << "no cascade starts";
    EXPECT_EQ(scene->goals().movesLeft, moves);
}

TEST_F(InputTest, AnArmedBoosterShowsItAndIsPutAwayOrSwappedForFree) {
    introduceAllBoosters();
    ASSERT_TRUE(openLevel(8));
    // Gives the tag of the button under the ring, 0 when no ring shows, and -1 when it shows at
    // neither button, which no expectation accepts.
    auto armedOn = [&]() -> int {
        engine::Node* ring = scene->layerBottom->getChildByName("boosterArmed");
        if (!ring || !ring->isVisible()) return 0;
        for (int tag : {1, 2})
            if (ring->getPosition() == bottomChild(tag)->getPosition()) return tag;
        return -1;
    };
    press(1);
    EXPECT_EQ(armedOn(), 1);
    press(2);
    EXPECT_EQ(scene->m_propType, 2);
    EXPECT_EQ(armedOn(), 2) << "arming one puts the other away";
    // Pressing the armed booster's own button again is how it is put away.
    press(2);
    EXPECT_EQ(scene->m_propType, 0);
    EXPECT_EQ(armedOn(), 0);
    EXPECT_EQ(profile().getCoinsCount(), 50) << "nothing was used, nothing was paid";

    press(1);
    tap(3, 4);
    EXPECT_EQ(armedOn(), 1) << "until the hammer's cascade has settled";
    settle();
    EXPECT_EQ(armedOn(), 0);
    // Only the hammer that struck is paid: 50 - 10 = 40.
    EXPECT_EQ(profile().getCoinsCount(), 40);
}

TEST_F(InputTest, NoBoosterBarBeforeLevelSeven) {
    profile().setGuideLevel(999);
    ASSERT_TRUE(openLevel(6));
    // The bar's children exist on early levels but are hidden, so finding one by its tag does not
    // mean it is offered.
    for (int tag : {1, 2, 3, 11, 12, 13, 14}) EXPECT_FALSE(bottomChild(tag)->isVisible()) << tag;
    // The taps go to where the hidden buttons lie; neither may arm, shuffle or charge anything.
    press(1);
    press(3);
    EXPECT_EQ(profile().getCoinsCount(), 50);
    EXPECT_EQ(scene->m_propType, 0);
}

TEST_F(InputTest, BackKeyOpensSettingsAndLeavingDependsOnTheFirstSwap) {
    ASSERT_TRUE(openLevel(8));
    driver->pressBack();
    // The list is compared whole, so one back press asks for exactly one dialog.
    EXPECT_EQ(requests(), std::vector<std::string>{"settings"});
    press(0);
    EXPECT_EQ(requests().back(), "settings");
    press(4);
    EXPECT_EQ(requests().back(), "coinShop");

    // Called directly, as the key itself only opens the settings. Before the first swap it goes
    // straight to the level map.
    scene->onBack();
    EXPECT_EQ(requests().back(), "levelMap") << "nothing spent yet";
    EXPECT_TRUE(scene->openedDialogs.empty());
    // Stands in for a first swap; from then on leaving opens a dialog instead of going to the map.
    scene->levelStarted = true;
    scene->onBack();
    ASSERT_EQ(scene->openedDialogs.size(), 1u);
    EXPECT_EQ(scene->openedDialogs[0].name, play::kContinueDialog) << "the quit dialog";
    EXPECT_EQ(scene->openedDialogs[0].value, 1);
}

}  // namespace
