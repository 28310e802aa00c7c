// Clipping through the stencil: normal and inverted masks, alpha thresholds, nesting.
#include "engine/nodes/clipping_node.h"
#include "engine/nodes/layer_color.h"
#include "engine/nodes/sprite.h"
#include "gl_test_support.h"

namespace engine::testing {
namespace {

constexpr Rgba kWhite{255, 255, 255, 255}, kDim{128, 128, 128, 255}, kBlack{0, 0, 0, 255};

// White background; a half-black veil clipped by a 40 x 40 point square at (100, 100).
RefPtr<ClippingNode> veiledScene(Scene* scene, RefPtr<Node> stencil) {
    scene->addChild(LayerColor::create(Color4B(255, 255, 255, 255)));
    auto clip = ClippingNode::create(std::move(stencil));
    clip->addChild(LayerColor::create(Color4B(0, 0, 0, 128)));
    scene->addChild(clip);
    return clip;
}

RefPtr<Sprite> square(Vec2 at, float pointsSide) {
    int px = static_cast<int>(pointsSide * 2);
    RefPtr<Sprite> s = Sprite::createWithTexture(solid(px, px, {255, 255, 255, 255}));
    s->setPosition(at);
    return s;
}

TEST_F(PixelTest, InvertedClipDarkensEverythingButItsStencil) {
    auto clip = veiledScene(scene.get(), square({100, 100}, 40));
    clip->setInverted(true);
    ASSERT_RENDERS();
    EXPECT_PIXEL(atPoint(100, 100), kWhite);
    EXPECT_PIXEL(atPoint(81, 119), kWhite);
    EXPECT_PIXEL(atPoint(79, 100), kDim);
    EXPECT_PIXEL(atPoint(100, 121), kDim);
    EXPECT_PIXEL(atPoint(300, 400), kDim);
}

TEST_F(PixelTest, NormalClipShowsContentOnlyInsideItsStencil) {
    veiledScene(scene.get(), square({100, 100}, 40));
    ASSERT_RENDERS();
    EXPECT_PIXEL(atPoint(100, 100), kDim);
    EXPECT_PIXEL(atPoint(79, 100), kWhite);
    EXPECT_PIXEL(atPoint(300, 400), kWhite);
}

// A disc of radius 20 points in a 40 x 40 point quad; the corners are transparent.
RefPtr<Sprite> disc(Vec2 at) {
    std::vector<uint8_t> px(80 * 80 * 4, 255);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            float dx = static_cast<float>(x) + 0.5f - 40, dy = static_cast<float>(y) + 0.5f - 40;
            px[(y * 80 + x) * 4 + 3] = dx * dx + dy * dy <= 40 * 40 ? 255 : 0;
        }
    RefPtr<Sprite> s = Sprite::createWithTexture(Texture::createWithPixels(80, 80, std::move(px)));
    s->setPosition(at);
    return s;
}

TEST_F(PixelTest, AlphaThresholdDecidesWhetherTransparentTexelsCount) {
    // Threshold 1 (default): the whole quad is the mask, corners included.
    auto clip = veiledScene(scene.get(), disc({100, 100}));
    ASSERT_RENDERS();
    EXPECT_PIXEL(atPoint(82, 82), kDim);
    clip->setAlphaThreshold(0.5f);
    ASSERT_RENDERS();
    EXPECT_PIXEL(atPoint(82, 82), kWhite);
    EXPECT_PIXEL(atPoint(100, 100), kDim);
    EXPECT_PIXEL(atPoint(115, 100), kDim);
}

TEST_F(PixelTest, NestedClipsIntersectAndSiblingsDoNotLeak) {
    scene->addChild(LayerColor::create(Color4B(255, 255, 255, 255)));
    // Outer square centred at (100,100), inner at (120,100): overlap x 100..120.
    auto outer = ClippingNode::create(square({100, 100}, 40));
    auto inner = ClippingNode::create(square({120, 100}, 40));
    inner->addChild(LayerColor::create(Color4B(0, 0, 0, 255)));
    outer->addChild(inner);
    scene->addChild(outer);
    // A later sibling clip at the same depth must not see the first one's mask.
    auto sibling = ClippingNode::create(square({250, 300}, 20));
    sibling->addChild(LayerColor::create(Color4B(0, 0, 0, 255)));
    scene->addChild(sibling);
    ASSERT_RENDERS();
    EXPECT_PIXEL(atPoint(110, 100), kBlack);
    EXPECT_PIXEL(atPoint(90, 100), kWhite);   // outer only
    EXPECT_PIXEL(atPoint(130, 100), kWhite);  // inner only
    EXPECT_PIXEL(atPoint(250, 300), kBlack);
    EXPECT_PIXEL(atPoint(100, 300), kWhite);
}

TEST_F(PixelTest, StencilNeverShowsInColourAndFollowsTheClipTransform) {
    scene->addChild(LayerColor::create(Color4B(0, 0, 0, 255)));
    auto stencil = square({0, 0}, 20);
    auto clip = ClippingNode::create(stencil);
    clip->setPosition(200, 200);
    clip->setScale(2);
    auto content = LayerColor::create(Color4B(0, 255, 0, 255), 100, 100);
    content->setPosition(-50, -50);
    clip->addChild(content);
    scene->addChild(clip);
    ASSERT_RENDERS();
    // Stencil square 20 points scaled by 2 around (200, 200): 180..220.
    EXPECT_PIXEL(atPoint(181, 219), (Rgba{0, 255, 0, 255}));
    EXPECT_PIXEL(atPoint(178, 200), kBlack);
    EXPECT_PIXEL(atPoint(200, 222), kBlack);
}

}  // namespace
}  // namespace engine::testing
