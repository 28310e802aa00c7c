// The tutorial overlay on the real chapter-1 levels: level 1's steps, what touches reach the
// board while a step is shown, and when a tutorial is shown at all.
#include <string>
#include <tuple>

#include "base/localized_string.h"
#include "board/fresh_colours.h"
#include "data/game_data.h"
#include "engine/base/random.h"
#include "engine/nodes/layer_color.h"
#include "engine/scene/director.h"
#include "engine/text/label_ttf.h"
#include "play/guide_layer.h"
#include "scene_harness.h"

namespace {

using engine::Vec2;
using play::GameScene;
using play::GuideLayer;

class GuideTest : public scenetest::SceneTest {
protected:
    GuideLayer* guide() const { return scene->guideLayer.get(); }
    int guidesInScene() const {
        int n = 0;
        for (auto& c : scene->getChildren()) n += dynamic_cast<GuideLayer*>(c.get()) ? 1 : 0;
        return n;
    }
    // The lower-left corner of a cell, from where its piece is drawn.
    Vec2 cellCorner(int x, int y) const {
        float half = play::kCellSize * scene->boardScale() / 2;
        return cellCentre(x, y) - Vec2(half, half);
    }
    float screenHeight() const { return engine::Director::getInstance().getVisibleSize().height; }
};

TEST_F(GuideTest, LevelOneShowsThreeSwapsAndThenAMessage) {
    struct Step {
        int handX, handY, toX, toY;  // handX < 0: a message without a hand
        int clipX, clipY, clipW, clipH;
        int tip;
    };
    const Step steps[] = {
        {6, 6, 7, 6, 6, 4, 2, 3, 1},
        {5, 4, 6, 4, 5, 3, 2, 3, 2},
        {4, 2, 4, 3, 3, 2, 3, 2, 3},
        {-1, 0, 0, 0, -1, 0, 0, 0, 4},
    };
    ASSERT_TRUE(openLevel(1));
    ASSERT_TRUE(guide());
    EXPECT_EQ(guide()->guideId(), 1);
    float lift = play::kCellSize * scene->boardScale() / 2;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(testing::Message() << "step " << i);
        if (i > 0) {
            ASSERT_TRUE(guide()->next());
        }
        EXPECT_TRUE(guide()->isVisible());
        EXPECT_TRUE(guide()->guiding);
        engine::Node* stencil = guide()->overlay()->getStencil();
        if (s.handX >= 0) {
            EXPECT_TRUE(guide()->hand()->isVisible());
            EXPECT_FALSE(guide()->continueBar()->isVisible());
            Vec2 start = cellCorner(s.handX, s.handY) + Vec2(0, lift);
            EXPECT_NEAR(guide()->hand()->getPositionX(), start.x, 0.01f);
            EXPECT_NEAR(guide()->hand()->getPositionY(), start.y, 0.01f);
            wait(1.0);  // the hand has glided to the neighbour
            Vec2 to = cellCorner(s.toX, s.toY) + Vec2(0, lift);
            EXPECT_NEAR(guide()->hand()->getPositionX(), to.x, 0.5f);
            EXPECT_NEAR(guide()->hand()->getPositionY(), to.y, 0.5f);
            // The cut-out covers exactly the step's cells.
            ASSERT_EQ(stencil->getChildrenCount(), 1u);
            engine::Rect hole = stencil->getChildren().front()->getBoundingBox();
            Vec2 lb = cellCorner(s.clipX, s.clipY),
                 rt = cellCorner(s.clipX + s.clipW, s.clipY + s.clipH);
            EXPECT_NEAR(hole.minX(), lb.x, 0.01f);
            EXPECT_NEAR(hole.minY(), lb.y, 0.01f);
            EXPECT_NEAR(hole.maxX(), rt.x, 0.01f);
            EXPECT_NEAR(hole.maxY(), rt.y, 0.01f);
            // The tip keeps clear of the cut-out and of the head-up panel.
            engine::Rect tip = guide()->tipPanel()->getBoundingBox();
            engine::Rect cut(lb, engine::Size(rt.x - lb.x, rt.y - lb.y));
            EXPECT_FALSE(tip.intersects(cut)) << "the tip covers the cells to swap";
            EXPECT_LE(tip.maxY(), scene->getChildByName("hud")->getPositionY())
                << "the tip covers the head-up panel";
            EXPECT_GE(tip.minY(), 0.0f);
        } else {
            EXPECT_FALSE(guide()->hand()->isVisible());
            EXPECT_TRUE(guide()->continueBar()->isVisible());
            EXPECT_EQ(stencil->getChildrenCount(), 0u) << "the whole screen is darkened";
            EXPECT_NEAR(guide()->tipPanel()->getPositionY(), screenHeight() / 2, 0.01f)
                << "a message sits mid-screen";
        }
        auto* text = dynamic_cast<engine::LabelTTF*>(
            guide()->tipPanel()->getChildByTag(GuideLayer::kTextTag));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getString(),
                  base::LocalizedString(("guide_" + std::to_string(s.tip)).c_str(), ""));
    }
    // The message goes with a tap anywhere, and with it the overlay.
    tap(0, 8);
    EXPECT_FALSE(guide()->guiding);
    EXPECT_FALSE(guide()->isVisible());
    EXPECT_EQ(guide()->current(), nullptr);
}

TEST_F(GuideTest, DuringASwapStepOnlyTouchesInsideTheCutOutReachTheBoard) {
    ASSERT_TRUE(openLevel(1));
    ASSERT_TRUE(guide());
    for (auto [x, y] : {std::pair{0, 0}, {5, 6}, {8, 8}, {6, 3}}) {
        SCOPED_TRACE(testing::Message() << "outside at " << x << "," << y);
        driver->touchDown(cellCentre(x, y));
        EXPECT_EQ(scene->touchCandy, nullptr);
        driver->touchUp(cellCentre(x, y));
    }
    for (auto [x, y] : {std::pair{6, 6}, {7, 4}, {6, 5}}) {
        SCOPED_TRACE(testing::Message() << "inside at " << x << "," << y);
        driver->touchDown(cellCentre(x, y));
        EXPECT_EQ(scene->touchCandy.get(), scene->candyAt(x, y));
        driver->touchUp(cellCentre(x, y));
    }
    EXPECT_EQ(guide()->current()->tipId, 1) << "touches alone do not advance a swap step";
}

// The refills between the steps are random; under some seeds they used to complete lines that
// moved the pieces of the next step, whose hand then showed a swap the board refused.
class GuideWalkTest : public GuideTest, public testing::WithParamInterface<uint64_t> {};

TEST_P(GuideWalkTest, PlayingTheShownSwapsWalksLevelOneThroughItsTutorial) {
    engine::Random::shared().seed(GetParam());
    ASSERT_TRUE(openLevel(1));
    ASSERT_TRUE(guide());
    const std::tuple<int, int, char> swaps[] = {{6, 6, 'r'}, {5, 4, 'r'}, {4, 2, 'u'}};
    int tip = 1;
    for (auto [x, y, dir] : swaps) {
        SCOPED_TRACE(testing::Message() << "swap at " << x << "," << y);
        int moves = scene->goals().movesLeft;
        swap(x, y, dir);
        ASSERT_TRUE(settle());
        EXPECT_EQ(scene->goals().movesLeft, moves - 1) << "the preset pieces make a line";
        ASSERT_TRUE(guide());
        EXPECT_EQ(guide()->current()->tipId, ++tip);
    }
    EXPECT_FALSE(guide()->current()->handVisible);
    tap(0, 0);
    EXPECT_FALSE(guide()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Seeds, GuideWalkTest, testing::Values(1, 13, 124, 134),
                         [](const testing::TestParamInfo<uint64_t>& info) {
                             return "seed" + std::to_string(info.param);
                         });

TEST_F(GuideTest, WhileATutorialRunsNewPiecesCompleteNoLine) {
    ASSERT_TRUE(openLevel(1));
    ASSERT_TRUE(guide() && guide()->guiding);
    // A cell beside a pair: a new piece of the pair's colour there would complete a line.
    const board::Occupants pieces = scene->occupants();
    int cx = -1, cy = -1, colour = 0;
    for (int x = 0; x < 9 && !colour; ++x)
        for (int y = 0; y < 9 && !colour; ++y)
            for (int k = 1; k <= 4 && !colour; ++k)
                if (board::completesLine(pieces, x, y, k)) cx = x, cy = y, colour = k;
    ASSERT_NE(colour, 0);
    int safe = scene->tutorialSafeColour(cx, cy, colour);
    EXPECT_NE(safe, colour);
    EXPECT_FALSE(board::completesLine(pieces, cx, cy, safe));
    EXPECT_EQ(scene->tutorialSafeColour(cx, cy, play::TYPE_FRUIT_XR), play::TYPE_FRUIT_XR);

    guide()->guiding = false;  // the tutorial is over: refills are as random as ever
    EXPECT_EQ(scene->tutorialSafeColour(cx, cy, colour), colour);
}

TEST_F(GuideTest, AStepWhoseSwapNoLongerMakesALineIsPassedOver) {
    ASSERT_TRUE(openLevel(1));
    ASSERT_TRUE(guide());
    ASSERT_EQ(guide()->current()->tipId, 1);
    // Step 1 swaps (5,4) with (6,4), completing column 5 with (5,5) and (5,6) and column 6 with
    // (6,3) and (6,5); a piece of another colour on (5,5) and on (6,5) leaves it without a line.
    play::GuideItem second = *play::GuideItem::parse(play::guideEntry(1, 1));
    ASSERT_TRUE(scene->guideMoveWorks(second));
    put(5, 5, 2);
    put(6, 5, 3);
    ASSERT_FALSE(scene->guideMoveWorks(second));
    const play::GuideItem* shown = guide()->next();
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->tipId, 2);
    if (shown->handVisible) {
        EXPECT_TRUE(scene->guideMoveWorks(*shown));
    }
}

TEST_F(GuideTest, LevelsWithoutTutorialAddNoOverlay) {
    ASSERT_TRUE(openLevel(8));
    EXPECT_FALSE(guide());
    EXPECT_EQ(guidesInScene(), 0);
}

TEST_F(GuideTest, AWonGuidedLevelDoesNotRepeatItsTutorial) {
    data::GameData* profile = data::GameData::getInstance();
    ASSERT_TRUE(openLevel(1));
    EXPECT_TRUE(guide()) << "shown until the level is won";
    scene->onGuidedLevelWon();
    EXPECT_EQ(profile->getGuideLevel(), 1);

    ASSERT_TRUE(openLevel(1));
    EXPECT_FALSE(guide());
    ASSERT_TRUE(openLevel(2));
    EXPECT_TRUE(guide()) << "the next tutorial still comes";

    ASSERT_TRUE(openLevel(8));
    scene->onGuidedLevelWon();
    EXPECT_EQ(profile->getGuideLevel(), 1) << "a level without a tutorial leaves it alone";
    profile->setGuideLevel(3);
    ASSERT_TRUE(openLevel(2));
    scene->onGuidedLevelWon();
    EXPECT_EQ(profile->getGuideLevel(), 3) << "never lowered by replaying an earlier level";
}

TEST_F(GuideTest, ABoosterIntroductionReplacesAnEndedLevelMessage) {
    ASSERT_TRUE(openLevel(7));
    ASSERT_TRUE(guide());
    EXPECT_EQ(guide()->current()->tipId, 38);
    tap(4, 4);  // the message goes; its layer stays until the next settle
    EXPECT_FALSE(guide()->guiding);

    engine::Node* hammer = scene->layerBottom->getChildByTag(1);
    engine::Rect box = hammer->getBoundingBox();
    // The box is in the coordinates of the hammer's parent, while the driver taps in the scene's
    // world coordinates, so its centre is converted first.
    driver->tap(scene->layerBottom->convertToWorldSpace({box.midX(), box.midY()}));
    ASSERT_TRUE(guide());
    EXPECT_EQ(guide()->guideId(), 1003);
    EXPECT_EQ(guidesInScene(), 1) << "the ended level guide does not linger";
}

}  // namespace

namespace {

// The hand of level 1's swap steps is the only pointer: no hint moves a piece meanwhile, and the
// message step that follows lets the hint come back.
TEST_F(GuideTest, NoHintWhileTheHandShowsAMove) {
    ASSERT_TRUE(openLevel(1));
    ASSERT_TRUE(guide() && guide()->current() && guide()->current()->handVisible);
    auto hinting = [this] {
        int n = 0;
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y)
                if (play::Candy* c = scene->candyAt(x, y))
                    n += c->getActionByTag(GameScene::kHintTag) != nullptr;
        return n;
    };
    EXPECT_EQ(hinting(), 0);
    wait(8);
    EXPECT_EQ(hinting(), 0);
    for (int i = 0; i < 3; ++i) {
        const play::GuideItem* step = guide()->current();
        ASSERT_TRUE(step && step->handVisible);
        swap(step->handX, step->handY, step->handState == 1 ? 'r' : 'u');
        ASSERT_TRUE(settle());
        if (guide()->current() && guide()->current()->handVisible) {
            EXPECT_EQ(hinting(), 0) << "step " << i + 1;
        }
    }
    ASSERT_TRUE(guide()->current());
    EXPECT_FALSE(guide()->current()->handVisible);
    EXPECT_EQ(hinting(), 3) << "a message step shows no move of its own";
}

}  // namespace
