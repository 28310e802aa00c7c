// The board model: coordinates, placing pieces, piece validity and the goal panel.
#include "engine/text/label_bmfont.h"
#include "scene_harness.h"

namespace {

using play::Candy;
using play::GameScene;
using scenetest::fixturePath;
using scenetest::SceneTest;

// A cell is 35 units wide and its centre lies half a cell in, so column 2 gives 2 * 35 + 17.5 =
// 87.5 and row 7 gives 262.5. Tile rows run the other way: row 0 is tile row 8, and converting
// there and back must return the same row.
TEST(BoardCoordinates, CellCentresAndTileRows) {
    struct Case {
        int x, y;
        float cx, cy;
    } centres[] = {
        {0, 0, 17.5f, 17.5f}, {8, 8, 297.5f, 297.5f}, {2, 7, 87.5f, 262.5f}, {4, 0, 157.5f, 17.5f}};
    for (const Case& c : centres)
        EXPECT_EQ(GameScene::xyToBoxPos(c.x, c.y), engine::Vec2(c.cx, c.cy)) << c.x << "," << c.y;

    EXPECT_EQ(GameScene::posYToTileCoorY(0), 8);
    EXPECT_EQ(GameScene::tileCoorYToPosY(8), 0);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(GameScene::tileCoorYToPosY(GameScene::posYToTileCoorY(i)), i);

    struct Valid {
        int x, y;
        bool valid;
    } cells[] = {{0, 0, true},   {8, 8, true},  {-1, 0, false},
                 {0, -1, false}, {9, 0, false}, {0, 9, false}};
    for (const Valid& v : cells)
        EXPECT_EQ(GameScene::isValidXY(v.x, v.y), v.valid) << v.x << "," << v.y;
}

class BoardModelTest : public SceneTest {
protected:
    // The overlay and the flag are set after the base set-up and before a test calls openLevel, so
    // both are in place when the level opens.
    void SetUp() override {
        SceneTest::SetUp();
        overlay(fixturePath("loading"));
        settleOnOpen = false;
    }
    // A null panel, a missing child or a child of another type yields a fixed text, so a wrong
    // panel fails as a readable string mismatch rather than by a null access.
    static std::string labelText(engine::Node* panel, int tag) {
        auto* l = panel ? dynamic_cast<engine::LabelBMFont*>(panel->getChildByTag(tag)) : nullptr;
        return l ? l->getString() : "<no label>";
    }
};

TEST_F(BoardModelTest, HolesAndCellsOffTheBoardAreNotPieceCells) {
    // Columns 1..7 with a hole at (4,4).
    GameScene* s = openLevel(2);
    ASSERT_NE(s, nullptr);
    struct Case {
        int x, y;
        bool valid;
    } cases[] = {{1, 0, true},  {7, 8, true},  {4, 5, true},   {4, 4, false},
                 {0, 4, false}, {8, 4, false}, {-1, 4, false}, {4, 9, false}};
    for (const Case& c : cases)
        EXPECT_EQ(s->isValidCandyXY(c.x, c.y), c.valid) << c.x << "," << c.y;
    EXPECT_EQ(s->candyAt(4, 4), nullptr);
    EXPECT_EQ(s->candyAt(0, 4), nullptr);
}

TEST_F(BoardModelTest, AddCandyOnAnOccupiedCellKeepsTheFirstPiece) {
    GameScene* s = openLevel(4);
    ASSERT_NE(s, nullptr);
    // The reference keeps the first piece alive, so the pointer comparison after addCandy can't be
    // fooled by a new piece at a freed address.
    engine::RefPtr<Candy> first = s->candyAt(3, 3);
    ASSERT_TRUE(first);
    // The child count catches a piece that was added to the layer without being listed in the
    // cell.
    size_t pieces = s->pieceLayer->getChildrenCount();
    s->addCandy(3, 3, 99, play::POWER_NONE);
    EXPECT_EQ(s->candyAt(3, 3), first);
    EXPECT_EQ(s->pieceLayer->getChildrenCount(), pieces);

    // An empty cell: placed at the cell centre with its grid position and countdown.
    s->takeOffCell(3, 3);
    s->addCandy(3, 3, 2, play::POWER_DL, 9);
    Candy* bomb = s->candyAt(3, 3);
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->getParent(), s->pieceLayer.get());
    EXPECT_EQ(bomb->getPosition(), GameScene::xyToBoxPos(3, 3));
    // The index is 3 * 9 + 3 = 30.
    EXPECT_EQ(bomb->getIdx(), 30);
    EXPECT_EQ(bomb->getCountDown(), 9);
    ASSERT_TRUE(bomb->countDownLabel);
    EXPECT_EQ(bomb->countDownLabel->getString(), "9");

    // A pair without a picture places nothing.
    s->listInCell(3, 3, nullptr);
    s->addCandy(3, 3, 108, play::POWER_BLOCK);
    EXPECT_EQ(s->candyAt(3, 3), nullptr);
}

TEST_F(BoardModelTest, IceGoalShowsBrokenLayersOfAll) {
    GameScene* s = openLevel(2);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->goals().iceTotal, 12);
    EXPECT_EQ(labelText(s->layerTargetIce.get(), 0), "0/12");
    // 12 in total less 7 left gives 5 broken.
    s->goals().iceLeft = 7;
    s->updateTargetShow();
    EXPECT_EQ(labelText(s->layerTargetIce.get(), 0), "5/12");
}

TEST_F(BoardModelTest, FruitGoalStoresNegativeCountersBackAsZero) {
    GameScene* s = openLevel(3);  // fruit 4 and 3
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(labelText(s->layerTargetFruit.get(), 1), "0/4");
    EXPECT_EQ(labelText(s->layerTargetFruit.get(), 3), "0/3");
    // The overshoot is clamped before the label is made: 4 - 0 reads 4/4, where -2 taken as it
    // stands would read 6/4. The second counter gives 3 - 1 = 2.
    s->goals().fruitLeft[0] = -2;
    s->goals().fruitLeft[1] = 1;
    s->updateTargetShow();
    EXPECT_EQ(s->goals().fruitLeft[0], 0);
    EXPECT_EQ(labelText(s->layerTargetFruit.get(), 1), "4/4");
    EXPECT_EQ(labelText(s->layerTargetFruit.get(), 3), "2/3");
}

TEST_F(BoardModelTest, ScoreAndCollectionGoals) {
    GameScene* s = openLevel(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(labelText(s->layerTargetScore.get(), 0), "1000");

    s = openLevel(5);  // targets: 10 of colour 1, 3 of code 7
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(labelText(s->layerTargetRation.get(), 1), "10");
    EXPECT_EQ(labelText(s->layerTargetRation.get(), 3), "3");
    // This panel shows what is still to collect, unlike the ice and fruit panels, which count up.
    // The overshoot of -4 reads as 0.
    s->goals().targetLeft[0] = -4;
    s->goals().targetLeft[1] = 2;
    s->updateTargetShow();
    EXPECT_EQ(labelText(s->layerTargetRation.get(), 1), "0");
    EXPECT_EQ(labelText(s->layerTargetRation.get(), 3), "2");
}

TEST_F(BoardModelTest, PiecesLeavingTheBoardAreNotValid) {
    GameScene* s = openLevel(4);
    ASSERT_NE(s, nullptr);
    wait(0.1);  // enter the scene, so the removal animation runs
    engine::RefPtr<Candy> placed = s->candyAt(2, 2);
    ASSERT_TRUE(placed);
    EXPECT_TRUE(s->isObjectValid(placed.get()));
    EXPECT_FALSE(s->isObjectValid(nullptr));

    // Held by reference because the piece is looked at again after its removal has taken it out of
    // its parent.
    engine::RefPtr<Candy> removing = s->candyAt(5, 5);
    removing->remove();
    EXPECT_FALSE(s->isObjectValid(removing.get()));  // still in its cell, but on its way out

    engine::RefPtr<Candy> taken = s->candyAt(6, 6);
    s->listInCell(6, 6, nullptr);
    EXPECT_FALSE(s->isObjectValid(taken.get()));  // no longer the piece of its cell

    wait(0.5);
    EXPECT_EQ(removing->getParent(), nullptr);
    EXPECT_FALSE(s->isObjectValid(removing.get()));

    // A piece whose cell holds another piece.
    engine::RefPtr<Candy> moved = s->candyAt(1, 1);
    // The piece now names (2, 2) as its cell, but another piece is listed there; validity needs
    // both sides to agree.
    moved->setCell(2, 2);
    EXPECT_FALSE(s->isObjectValid(moved.get()));
}

}  // namespace
