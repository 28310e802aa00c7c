// Batching: what becomes one draw call and what breaks a batch, seen through the null renderer,
// the draw list's stencil states and the GL renderer's own count.
#include "engine/nodes/clipping_node.h"
#include "engine/nodes/layer_color.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/sdl/gl_context.h"
#include "engine/render/draw_list.h"
#include "engine/render/null/null_renderer.h"
#include "engine/render/sprite_frame_cache.h"
#include "gl_test_support.h"

namespace engine::testing {
namespace {

// Counts draw calls to pin down when neighbouring quads share a batch. The fixture puts a counting
// renderer into the Director and registers four named frames of one texture; piece() makes sprites
// from them, and frameDrawCalls() steps one frame and reads the count back. One test also draws
// its scene through GLES2, so that both renderers must agree. The DrawListStencil tests need no
// scene: they make the mask calls on a DrawList directly and check the stencil state each quad was
// recorded with.
class DrawCallTest : public PixelTest {
protected:
    void SetUp() override {
        PixelTest::SetUp();
        Director::getInstance().setRenderer(&counter);
        sheet = solid(140, 70, {255, 255, 255, 255});
        // Four frames of 35 pixels side by side fill the 140 pixel width. They differ in name and
        // rectangle but share the texture, which is what lets them batch.
        for (int i = 0; i < 4; ++i) {
            std::string name = "piece_" + std::to_string(i) + ".png";
            SpriteFrameCache::getInstance().addSpriteFrame(
                SpriteFrame::create(sheet, Rect(static_cast<float>(i * 35), 0, 35, 35), {},
                                    {17.5f, 17.5f}, name),
                name);
        }
    }
    void TearDown() override {
        // The Director is a singleton and outlives the fixture, so it must let go of the counter
        // before that member is destroyed.
        Director::getInstance().setRenderer(nullptr);
        SpriteFrameCache::getInstance().removeSpriteFrames();
        PixelTest::TearDown();
    }
    RefPtr<Sprite> piece(int i) {
        RefPtr<Sprite> s =
            Sprite::createWithSpriteFrameName("piece_" + std::to_string(i % 4) + ".png");
        // Fifteen to a row, 20 points apart: piece 17 uses frame 1 and sits at (50, 30).
        s->setPosition(static_cast<float>(10 + (i % 15) * 20),
                       static_cast<float>(10 + (i / 15) * 20));
        return s;
    }
    size_t frameDrawCalls() {
        driver->step();
        return counter.lastFrame().drawCalls;
    }

    NullRenderer counter;
    RefPtr<Texture> sheet;
};

TEST_F(DrawCallTest, TwoHundredSpritesOfOneSheetAreOneDrawCall) {
    // Spread over nested nodes, with different frames, colours, opacities and scales.
    auto a = Node::create(), b = Node::create();
    scene->addChild(a);
    a->addChild(b);
    for (int i = 0; i < 200; ++i) {
        RefPtr<Sprite> s = piece(i);
        s->setColor({static_cast<uint8_t>(i), 100, 200});
        // Peaks at 55 + 199 = 254, so the cast to a byte does not wrap.
        s->setOpacity(static_cast<uint8_t>(55 + i));
        s->setScale(0.5f + static_cast<float>(i % 3));
        (i % 2 ? a : b)->addChild(s);
    }
    EXPECT_EQ(frameDrawCalls(), 1u);
    EXPECT_EQ(counter.lastFrame().quads, 200u);

    ASSERT_RENDERS();
    // The counter never touches GL, so the real renderer has to confirm the single call itself.
    EXPECT_EQ(GlContext::getInstance().renderer().lastDrawCalls(), 1u);
}

TEST_F(DrawCallTest, ABatchBreaksOnTextureBlendAndClipChanges) {
    for (int i = 0; i < 10; ++i) scene->addChild(piece(i));
    scene->addChild(LayerColor::create(Color4B(0, 0, 0, 100), 50, 50));  // no texture
    for (int i = 0; i < 10; ++i) scene->addChild(piece(i));
    RefPtr<Sprite> glow = piece(0);
    glow->setBlendMode(BlendMode::Additive);
    scene->addChild(glow);
    // Ten pieces, the untextured layer, ten pieces again, then the additive sprite. The layer
    // splits the pieces in two because draw order must be kept, even though both halves use the
    // same sheet.
    EXPECT_EQ(frameDrawCalls(), 4u);

    // A clip adds its mask and its content as batches of their own.
    auto clip = ClippingNode::create(piece(1));
    for (int i = 0; i < 5; ++i) clip->addChild(piece(i));
    scene->addChild(clip);
    scene->addChild(piece(3));
    // Three more: the mask sprite, the five clipped pieces as one batch, and the last piece, which
    // no longer has a stencil test and so cannot join them.
    EXPECT_EQ(frameDrawCalls(), 4u + 3u);
    EXPECT_EQ(counter.lastFrame().stencilClears, 1u);
}

TEST(DrawListStencil, LevelsCombineNormalAndInvertedTests) {
    DrawList list;
    Quad q{};
    list.addQuad(nullptr, BlendMode::Alpha, q);
    ASSERT_TRUE(list.beginMask(0.25f));
    list.addQuad(nullptr, BlendMode::Alpha, q);
    list.useMask(false);
    ASSERT_TRUE(list.beginMask());
    list.addQuad(nullptr, BlendMode::Alpha, q);
    list.useMask(true);
    list.addQuad(nullptr, BlendMode::Alpha, q);
    list.endMask();
    list.addQuad(nullptr, BlendMode::Alpha, q);
    list.endMask();
    list.addQuad(nullptr, BlendMode::Alpha, q);

    std::vector<StencilState> states;
    std::vector<uint8_t> clears;
    for (const DrawCommand& c : list.commands()) {
        if (c.kind == DrawCommand::Kind::ClearStencil)
            clears.push_back(c.clearBits);
        else
            states.push_back(c.stencil);
    }
    // Each level clears just its own bit when it begins, 1 and then 2, so opening the inner mask
    // leaves the outer one intact.
    EXPECT_EQ(clears, (std::vector<uint8_t>{1, 2}));
    ASSERT_EQ(states.size(), 6u);
    EXPECT_EQ(states[0], StencilState{});
    EXPECT_EQ(states[1], (StencilState{1, 0, 0, 0.25f}));  // mask of level 1
    EXPECT_EQ(states[2].writeBit, 2);                      // mask of level 2
    // Inside level 1 (normal) and level 2 (inverted): bit 1 set, bit 2 clear.
    EXPECT_EQ(states[3], (StencilState{0, 3, 1, 1}));
    // Ending level 2 drops its bit from the test: the tested bits go from 3 back to 1, and the
    // required value stays 1.
    EXPECT_EQ(states[4], (StencilState{0, 1, 1, 1}));
    EXPECT_EQ(states[5], StencilState{});
    // All six quads have the same texture and blend mode, so the stencil state alone keeps them
    // apart. The two clears are not counted.
    EXPECT_EQ(list.drawCallCount(), 6u);
}

TEST(DrawListStencil, LevelsRunOutGracefully) {
    DrawList list;
    for (int i = 0; i < DrawList::kMaxStencilDepth; ++i) {
        ASSERT_TRUE(list.beginMask());
        // Ends the drawing of this mask, so that the next beginMask opens a deeper level.
        list.useMask(false);
    }
    EXPECT_FALSE(list.beginMask());
    EXPECT_EQ(list.stencilDepth(), DrawList::kMaxStencilDepth);
    // A clip inside a stencil adds to the outer mask instead of opening a level.
    DrawList other;
    ASSERT_TRUE(other.beginMask());
    EXPECT_FALSE(other.beginMask());
}

}  // namespace
}  // namespace engine::testing
