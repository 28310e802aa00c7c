// Sprites and colour layers land on the right pixels with the right colours.
#include "engine/nodes/layer_color.h"
#include "engine/nodes/sprite.h"
#include "gl_test_support.h"

namespace engine::testing {
namespace {

// Renders small generated textures and colour layers, then reads single pixels back to check
// position, orientation, tint, blending and re-upload. Positions are in design points and the
// frame has two pixels to a point, so a 20 x 10 pixel texture covers 10 x 5 points. EXPECT_PIXEL
// compares red, green and blue with a tolerance of 3 and ignores alpha. The last test goes through
// the screenshot writer instead and looks at the file it leaves.
constexpr Rgba kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255};

struct Placement {
    const char* what;
    Vec2 anchor;
    float scale;
    Rect expect;  // covered design rectangle
    // GoogleTest finds this by argument-dependent lookup and prints the case's name on failure
    // instead of the raw bytes of the struct.
    friend void PrintTo(const Placement& p, std::ostream* os) { *os << p.what; }
};

class SpritePlacementTest : public PixelTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(SpritePlacementTest, CoversExactlyItsRectangle) {
    // 20 x 10 pixels at two pixels a point: a 10 x 5 point sprite.
    RefPtr<Sprite> s = Sprite::createWithTexture(solid(20, 10, kRed));
    s->setAnchorPoint(GetParam().anchor);
    s->setScale(GetParam().scale);
    s->setPosition(100, 200);
    scene->addChild(s);
    ASSERT_RENDERS();
    const Rect r = GetParam().expect;
    // Pixel centres just inside and just outside every edge.
    const int x0 = static_cast<int>(r.minX() * 2), x1 = static_cast<int>(r.maxX() * 2);
    // For CentreAnchor, y 197.5 to 202.5 becomes rows 395 to 405 and x 95 to 105 becomes columns
    // 190 to 210. The upper ends are exclusive: column 209 must be red and column 210 black.
    const int y0 = static_cast<int>(r.minY() * 2), y1 = static_cast<int>(r.maxY() * 2);
    const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    EXPECT_PIXEL(at(x0, my), kRed);
    EXPECT_PIXEL(at(x1 - 1, my), kRed);
    EXPECT_PIXEL(at(mx, y0), kRed);
    EXPECT_PIXEL(at(mx, y1 - 1), kRed);
    EXPECT_PIXEL(at(x0 - 1, my), kBlack);
    EXPECT_PIXEL(at(x1, my), kBlack);
    EXPECT_PIXEL(at(mx, y0 - 1), kBlack);
    EXPECT_PIXEL(at(mx, y1), kBlack);
}

// The expected rectangles follow from size, scale and anchor. UpperRightScaled doubles 10 x 5 to
// 20 x 10 and hangs it down and left of (100, 200), which gives the origin (80, 190). The names
// become part of the test names, so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpritePlacementTest,
    ::testing::Values(Placement{"CentreAnchor", {0.5f, 0.5f}, 1, Rect(95, 197.5f, 10, 5)},
                      Placement{"LowerLeftAnchor", {0, 0}, 1, Rect(100, 200, 10, 5)},
                      Placement{"UpperRightScaled", {1, 1}, 2, Rect(80, 190, 20, 10)},
                      Placement{"CentreScaled", {0.5f, 0.5f}, 3, Rect(85, 192.5f, 30, 15)}),
    [](const auto& info) { return std::string(info.param.what); });

// Top half green, bottom half blue: shows which way up the picture is drawn.
RefPtr<Texture> twoTone() {
    // Filling with 255 makes each texel opaque; the loop then writes only the three colour
    // channels.
    std::vector<uint8_t> px(20 * 20 * 4, 255);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            uint8_t* p = &px[(y * 20 + x) * 4];
            p[0] = 0;
            // Row 0 is the top of the picture, so rows 0 to 9 are the green half.
            p[1] = y < 10 ? 255 : 0;
            p[2] = y < 10 ? 0 : 255;
        }
    return Texture::createWithPixels(20, 20, std::move(px));
}

TEST_F(PixelTest, PicturesAreUprightAndFlipsMirrorThem) {
    RefPtr<Sprite> upright = Sprite::createWithTexture(twoTone());
    upright->setPosition(50, 50);
    RefPtr<Sprite> flipped = Sprite::createWithTexture(twoTone());
    flipped->setPosition(100, 50);
    flipped->setFlipY(true);
    scene->addChild(upright);
    scene->addChild(flipped);
    ASSERT_RENDERS();
    // The sprite spans y 45 to 55 and the colours meet at 50, so 53 and 47 lie well inside either
    // half.
    EXPECT_PIXEL(atPoint(50, 53), (Rgba{0, 255, 0, 255}));
    EXPECT_PIXEL(atPoint(50, 47), (Rgba{0, 0, 255, 255}));
    EXPECT_PIXEL(atPoint(100, 53), (Rgba{0, 0, 255, 255}));
    EXPECT_PIXEL(atPoint(100, 47), (Rgba{0, 255, 0, 255}));
}

TEST_F(PixelTest, ColourAndCascadedOpacityTintTheTexture) {
    auto parent = Node::create();
    parent->setOpacity(128);
    RefPtr<Sprite> s = Sprite::createWithTexture(solid(40, 40, {255, 255, 255, 255}));
    s->setColor({255, 128, 0});
    s->setPosition(60, 60);
    parent->addChild(s);
    scene->addChild(parent);
    // A half-transparent texel under full opacity: straight alpha, not premultiplied.
    RefPtr<Sprite> half = Sprite::createWithTexture(solid(40, 40, {0, 255, 0, 128}));
    half->setPosition(120, 60);
    scene->addChild(half);
    ASSERT_RENDERS();
    // The parent's opacity reaches the child: over black, red is 255 * 128 / 255 = 128 and green
    // is 128 * 128 / 255, about 64.
    EXPECT_PIXEL(atPoint(60, 60), (Rgba{128, 64, 0, 255}));
    // Green is scaled by the texel's own alpha to 128; blending that took it as premultiplied
    // would leave 255.
    EXPECT_PIXEL(atPoint(120, 60), (Rgba{0, 128, 0, 255}));
}

TEST_F(PixelTest, AdditiveBlendingAddsAndLayerColorFillsItsSize) {
    auto base = LayerColor::create(Color4B(100, 0, 0, 255), 100, 100);
    base->setPosition(10, 10);
    scene->addChild(base);
    RefPtr<Sprite> glow = Sprite::createWithTexture(solid(40, 40, {0, 200, 255, 255}));
    glow->setBlendMode(BlendMode::Additive);
    glow->setOpacity(128);
    glow->setPosition(30, 30);
    scene->addChild(glow);
    // Resized after it joined the scene, the layer now covers x 10 to 60 and y 10 to 70.
    base->changeWidthAndHeight(50, 60);
    ASSERT_RENDERS();
    // The glow adds 200 * 128 / 255, about 100, to green and 128 to blue. Red stays at the layer's
    // 100, where ordinary alpha blending would have halved it.
    EXPECT_PIXEL(atPoint(30, 30), (Rgba{100, 100, 128, 255}));
    EXPECT_PIXEL(atPoint(55, 65), (Rgba{100, 0, 0, 255}));
    // This point and the next lie just past the new right and top edges but inside the old 100 x
    // 100 size, so they show that the resize took effect.
    EXPECT_PIXEL(atPoint(61, 65), kBlack);
    EXPECT_PIXEL(atPoint(55, 71), kBlack);
}

TEST_F(PixelTest, ChangedPixelsAreUploadedAgain) {
    RefPtr<Texture> t = solid(20, 20, kRed);
    RefPtr<Sprite> s = Sprite::createWithTexture(t);
    s->setPosition(50, 50);
    scene->addChild(s);
    ASSERT_RENDERS();
    EXPECT_PIXEL(atPoint(50, 50), kRed);
    // The same texture object gets new pixels after it has been drawn once, so the second render
    // is right only if the change triggers another upload.
    t->updatePixels(20, 20, std::vector<uint8_t>(20 * 20 * 4, 255));
    ASSERT_RENDERS();
    EXPECT_PIXEL(atPoint(50, 50), (Rgba{255, 255, 255, 255}));
}

TEST_F(PixelTest, ScreenshotIsWrittenAsPng) {
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
    std::string path = ::testing::TempDir() + "brisk_shot_test.png";
    ASSERT_TRUE(takeScreenshot(path, {64, 96}));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    // Zeroed so that a short read leaves defined bytes for the comparisons below.
    unsigned char sig[8] = {};
    EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
    std::fclose(f);
    std::remove(path.c_str());
    // A PNG signature carries the letters PNG in its second to fourth bytes.
    EXPECT_EQ(sig[1], 'P');
    EXPECT_EQ(sig[2], 'N');
    EXPECT_EQ(sig[3], 'G');
}

}  // namespace
}  // namespace engine::testing
