// Pieces: the picture of each type/power pair, overlays, the countdown label and the questions
// the board rules ask.
#include <string>
#include <vector>

#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/scene.h"
#include "play/candy.h"
#include "scene_harness.h"

namespace {

using play::Candy;
using namespace play;

// Checks how a Candy turns its type and power into a picture, overlay children and a countdown
// label, and what the underlying board::Piece answers to the board rules. Pictures are compared by
// sprite frame name, so the sheet holding the frames is loaded before each fixture test. setType,
// setCountDown and setToNormal act on the same piece in sequence, and several checks depend on
// what the previous call left attached. The predicate and grid tests need neither a scene nor the
// sheet.
class PiecesTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(
            "share/candy/share/candy.plist");
    }

    // Returns an empty string for a null node, for a node that is not a sprite and for a sprite
    // without a frame, so it can be used on any child.
    static std::string frameOf(const engine::Node* n) {
        auto* s = dynamic_cast<const engine::Sprite*>(n);
        return s && s->getSpriteFrame() ? s->getSpriteFrame()->getName() : "";
    }
    // The overlays of a piece as "frame@z", in child order.
    static std::vector<std::string> overlays(const Candy& c) {
        std::vector<std::string> out;
        // The countdown label is a child as well but not an overlay, so it is skipped by pointer;
        // on a piece without a label nothing is skipped.
        for (const auto& child : c.getChildren())
            if (child.get() != c.countDownLabel.get())
                out.push_back(frameOf(child.get()) + "@" + std::to_string(child->getLocalZOrder()));
        return out;
    }
};

// Stripes, time, lock and cover powers keep the plain picture because they are drawn as overlays.
// Other powers have a picture of their own, and an empty name means the pair has none.
TEST_F(PiecesTest, SpriteNames) {
    struct Case {
        int type, power;
        const char* name;
    } cases[] = {
        {3, POWER_NONE, "candy3.png"},
        {3, POWER_S, "candy3.png"},
        {3, POWER_H, "candy3.png"},
        {3, POWER_TIME, "candy3.png"},
        {3, POWER_LOCK, "candy3.png"},
        {3, POWER_COVER, "candy3.png"},
        {3, POWER_LOCK_COVER, "candy3.png"},
        {5, POWER_DL, "candy5_dl.png"},
        {2, POWER_BZ, "candy2_bz.png"},
        {4, POWER_CS, "candy8.png"},
        {6, POWER_AWARD, "zhenzi.png"},
        // Fruit and the movable blocker whatever the power.
        {11, POWER_H, "xr.png"},
        {12, POWER_BLOCK, "cm.png"},
        {99, POWER_NONE, "k_wx.png"},
        {99, POWER_BLOCK, "k_wx.png"},
        {100, POWER_BLOCK, "k_nl.png"},
        {101, POWER_BLOCK, "k_nl_1.png"},
        {104, POWER_BLOCK, "k_nl_4.png"},
        {105, POWER_BLOCK, "box.png"},
        {106, POWER_BLOCK, "K_qkl.png"},
        {107, POWER_BLOCK, "qiaokeliji.png"},
        {110, POWER_BLOCK, "machine.png"},
        {109, POWER_BLOCK, "dog.png"},
        {109, POWER_SLEEP, "dog_sleep.png"},
        // No picture.
        {108, POWER_BLOCK, ""},
        {1, 5, ""},
        {1, 99, ""},
        {3, POWER_SLEEP, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Candy::getSpriteName(c.type, c.power), c.name) << c.type << ":" << c.power;
}

TEST_F(PiecesTest, CreateShowsThePictureOrFails) {
    engine::RefPtr<Candy> plain = Candy::create(3, POWER_NONE);
    ASSERT_TRUE(plain);
    EXPECT_EQ(frameOf(plain.get()), "candy3.png");
    EXPECT_EQ(plain->getChildrenCount(), 0u);
    // -1 stands for no countdown, since 0 is a value that can be shown.
    EXPECT_EQ(plain->piece().countdown, -1);
    EXPECT_EQ(plain->promptSlot, -1);
    EXPECT_EQ(plain->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));

    engine::RefPtr<Candy> bomb = Candy::create(4, POWER_CS);
    ASSERT_TRUE(bomb);
    EXPECT_EQ(bomb->piece().type, 4);  // keeps the colour of the match that made it
    EXPECT_EQ(frameOf(bomb.get()), "candy8.png");

    // Pairs whose sprite name is empty give a null pointer, so callers have to check the result of
    // create.
    EXPECT_FALSE(Candy::create(108, POWER_BLOCK));
    EXPECT_FALSE(Candy::create(1, 5));
    EXPECT_FALSE(Candy::create(1, 99));
}

// One piece is taken through a chain of powers. A new power replaces the old overlays, but setting
// power 0 leaves them, so setToNormal is the call that clears a piece.
TEST_F(PiecesTest, SetTypeReplacesOverlays) {
    engine::RefPtr<Candy> c = Candy::create(5, POWER_LOCK);
    ASSERT_TRUE(c);
    EXPECT_EQ(overlays(*c), std::vector<std::string>{"k_bz.png@0"});

    // The lock goes; the glow comes behind the piece and the stripes, in their direction, over it.
    c->setType(5, POWER_H);
    EXPECT_EQ(overlays(*c),
              (std::vector<std::string>{"images/super_light_h.png@-1", "stripes5_h.png@1"}));
    // The first child in order is the one at z -1; it must sit at the centre of the piece.
    engine::Node* stripe = c->getChildren().front().get();
    EXPECT_EQ(stripe->getPosition(),
              engine::Vec2(c->getContentSize().width / 2, c->getContentSize().height / 2));

    c->setType(5, POWER_S);
    EXPECT_EQ(overlays(*c),
              (std::vector<std::string>{"images/super_light_s.png@-1", "stripes5_s.png@1"}));

    c->setType(5, POWER_NONE);  // power 0 leaves the children alone
    EXPECT_EQ(overlays(*c),
              (std::vector<std::string>{"images/super_light_s.png@-1", "stripes5_s.png@1"}));
    EXPECT_EQ(frameOf(c.get()), "candy5.png");

    // Puts overlays on again so that setToNormal has something to remove; it clears them and the
    // power but keeps the type.
    c->setType(5, POWER_S);
    c->setToNormal();
    EXPECT_TRUE(overlays(*c).empty());
    EXPECT_EQ(c->piece().power, POWER_NONE);
    EXPECT_EQ(c->piece().type, 5);

    struct Case {
        int power;
        const char* overlay;
    } front[] = {{POWER_TIME, "j5.png@0"},
                 {POWER_LOCK, "k_bz.png@0"},
                 {POWER_COVER, "k_bzz.png@0"},
                 {POWER_LOCK_COVER, "k_bz_bzz.png@0"}};
    for (const Case& f : front) {
        // Starts each case from a striped piece, which has two overlays, so the single one
        // expected afterwards proves that both were removed.
        c->setType(2, POWER_H);
        c->setType(2, f.power);
        EXPECT_EQ(overlays(*c), std::vector<std::string>{f.overlay}) << f.power;
        EXPECT_EQ(frameOf(c.get()), "candy2.png");
    }

    c->setType(102, POWER_BLOCK);  // a blocker losing a layer: new picture, children untouched
    EXPECT_EQ(frameOf(c.get()), "k_nl_2.png");
    // The one overlay left is the lock and cover from the last loop pass, since turning into a
    // blocker does not clear children.
    EXPECT_EQ(overlays(*c).size(), 1u);
}

TEST_F(PiecesTest, CountdownLabel) {
    engine::RefPtr<Candy> bomb = Candy::create(2, POWER_DL);
    ASSERT_TRUE(bomb);
    // Creating the piece does not make the label; the first setCountDown does, even for 0.
    EXPECT_FALSE(bomb->countDownLabel);
    bomb->setCountDown(0);
    ASSERT_TRUE(bomb->countDownLabel);
    EXPECT_EQ(bomb->countDownLabel->getString(), "0");
    EXPECT_EQ(bomb->countDownLabel->getParent(), bomb.get());
    engine::Size size = bomb->getContentSize();
    // The number sits slightly off centre, by -2 across and -1 in height.
    EXPECT_EQ(bomb->countDownLabel->getPosition(),
              engine::Vec2(size.width / 2 - 2, size.height / 2 - 1));

    bomb->setCountDown(12);
    EXPECT_EQ(bomb->countDownLabel->getString(), "12");
    EXPECT_EQ(bomb->getChildrenCount(), 1u);  // the same label, not a second one
    // A negative value is stored, but the label keeps its last text, here "12".
    bomb->setCountDown(-1);
    EXPECT_EQ(bomb->getCountDown(), -1);
    EXPECT_EQ(bomb->countDownLabel->getString(), "12");

    // Only the stored number changes on a piece without the countdown power; no label is made.
    engine::RefPtr<Candy> plain = Candy::create(2, POWER_NONE);
    plain->setCountDown(3);
    EXPECT_EQ(plain->getCountDown(), 3);
    EXPECT_FALSE(plain->countDownLabel);
    EXPECT_EQ(plain->getChildrenCount(), 0u);

    // The member pointer has to be cleared along with the child, or the piece would go on holding
    // a label it no longer shows.
    bomb->setToNormal();
    EXPECT_FALSE(bomb->countDownLabel);
    EXPECT_EQ(bomb->getChildrenCount(), 0u);
}

// Works on bare Piece values. A lock or cover stops a piece from moving but not from being
// removed, while stripes do the opposite: type 2 locked gives canMove false and canRemove true,
// type 1 striped the reverse.
TEST(PiecePredicates, ByTypeAndPower) {
    struct Case {
        int type, power;
        bool canMove, basic, transport, powerPop, remove;
    } cases[] = {
        {3, POWER_NONE, true, true, false, true, true},
        {6, POWER_DL, true, true, false, true, true},
        {1, POWER_BZ, true, true, false, true, false},
        {1, POWER_CS, true, true, false, true, false},
        {1, POWER_S, true, true, false, true, false},
        {1, POWER_H, true, true, false, true, false},
        {1, POWER_TIME, true, true, false, true, false},
        {1, POWER_AWARD, true, true, false, true, false},
        {2, POWER_LOCK, false, true, false, true, true},
        {2, POWER_COVER, false, true, false, true, true},
        {2, POWER_LOCK_COVER, false, true, false, true, true},
        {11, POWER_NONE, true, false, true, false, true},
        {12, POWER_NONE, true, false, true, false, true},
        {12, POWER_LOCK, false, false, true, false, true},
        {99, POWER_NONE, true, false, false, true, true},
        {100, POWER_BLOCK, false, false, false, true, true},
        {104, POWER_BLOCK, false, false, false, true, true},
        {105, POWER_BLOCK, false, false, false, true, true},
        {106, POWER_BLOCK, false, false, false, true, true},
        {107, POWER_BLOCK, false, false, false, false, false},
        {109, POWER_BLOCK, false, false, false, false, false},
        {109, POWER_SLEEP, false, false, false, false, false},
        {110, POWER_BLOCK, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        const board::Piece p{c.type, c.power};
        SCOPED_TRACE(std::to_string(c.type) + ":" + std::to_string(c.power));
        EXPECT_EQ(p.canMove(), c.canMove);
        EXPECT_EQ(p.isBasicType(), c.basic);
        EXPECT_EQ(p.isTransportType(), c.transport);
        EXPECT_EQ(p.canBePowerPop(), c.powerPop);
        EXPECT_EQ(p.canRemove(), c.remove);
    }
}

// The index runs along y first, nine cells for each x: (2, 7) gives 2 * 9 + 7 = 25 and (8, 0)
// gives 72.
TEST(PieceGrid, IndexFromGridPosition) {
    // Default construction avoids create, so no picture is needed.
    struct Bare : Candy {};
    Bare p;
    p.setCell(2, 7);
    EXPECT_EQ(p.getX(), 2);
    EXPECT_EQ(p.getY(), 7);
    EXPECT_EQ(p.getIdx(), 25);
    p.setCell(8, 0);
    EXPECT_EQ(p.getIdx(), 72);
}

TEST_F(PiecesTest, RemoveFadesOutThenLeavesItsParent) {
    engine::RefPtr<engine::Scene> root = engine::Scene::create();
    // The scene has to be running for the fade to advance during the waits.
    engine::Director::getInstance().runWithScene(root);
    engine::RefPtr<Candy> c = Candy::create(1, POWER_NONE);
    root->addChild(c);
    wait(0.1);
    c->remove();
    // The piece counts as leaving at once, although it stays in the scene until the fade ends:
    // still attached and smaller after 0.2 s, detached by 0.4 s. The test's own reference keeps it
    // alive for the last check.
    EXPECT_TRUE(c->piece().leaving());
    wait(0.2);
    EXPECT_EQ(c->getParent(), root.get());
    EXPECT_LT(c->getScaleX(), 1.0f);
    wait(0.2);
    EXPECT_EQ(c->getParent(), nullptr);
}

}  // namespace
