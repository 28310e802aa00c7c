/*
 * Checks the geometry a progress timer produces, without drawing: the tests set type, midpoint,
 * rate and percentage, then read positions, texture coordinates and colours from localQuads. Bars
 * are compared corner by corner, radial sweeps by their total area and the quarter they lie in.
 * The last test runs the percentage actions on a node in a scene and steps time by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/nodes/progress_timer.h"
#include "engine/nodes/progress_to.h"
#include "engine/nodes/sprite.h"
#include "test_support.h"

using namespace engine;

namespace {

// 40 x 20 pixels: a 20 x 10 point bar.
RefPtr<Texture> barPicture() {
    // Four bytes per pixel, all 255, give opaque white. The factor 2 makes two pixels one point,
    // and the expected positions below are in points.
    return Texture::createWithPixels(40, 20, std::vector<uint8_t>(40 * 20 * 4, 255), 2.0f, "bar");
}

// Half the cross product of two edges, made positive so that the winding does not matter. The
// fourth vertex is left out: each radial quad is counted as one triangle.
float triangleArea(const Quad& q) {
    const Vertex &a = q.v[0], &b = q.v[1], &c = q.v[2];
    return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
}

}  // namespace

TEST(ProgressTimer, BarShowsThePartGivenByMidpointRateAndPercentage) {
    // On an axis with rate 1 the shown length is the percentage of the size, placed by the
    // midpoint: from the right at 25, 5 of 20 points start at 1 * (20 - 5) = 15. An axis with rate
    // 0 stays full. Node y runs up but texture v runs down, so the bottom 3 of 10 points have v
    // from 0.7 to 1.
    struct Case {
        const char* what;
        Vec2 midpoint, rate;
        float percentage;
        Rect shown;            // node space
        float u0, v0, u1, v1;  // of the shown part, v0 at its top
    } cases[] = {
        {"from the left", {0, 0.5f}, {1, 0}, 25, Rect(0, 0, 5, 10), 0, 0, 0.25f, 1},
        {"from the right", {1, 0.5f}, {1, 0}, 25, Rect(15, 0, 5, 10), 0.75f, 0, 1, 1},
        {"from the centre both ways",
         {0.5f, 0.5f},
         {1, 1},
         50,
         Rect(5, 2.5f, 10, 5),
         0.25f,
         0.25f,
         0.75f,
         0.75f},
        {"from the bottom", {0.5f, 0}, {0, 1}, 30, Rect(0, 0, 20, 3), 0, 0.7f, 1, 1},
        {"full", {0, 0.5f}, {1, 0}, 100, Rect(0, 0, 20, 10), 0, 0, 1, 1},
        {"clamped above 100", {0, 0.5f}, {1, 0}, 250, Rect(0, 0, 20, 10), 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        auto bar = ProgressTimer::create(barPicture());
        ASSERT_TRUE(bar);
        // Needed because a new timer is radial, as the sweep test below relies on.
        bar->setType(ProgressType::Bar);
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(c.percentage);
        auto quads = bar->localQuads(255);
        ASSERT_EQ(quads.size(), 1u) << c.what;
        const Quad& q = quads[0];
        // Vertex 0 is the bottom left corner and vertex 3 the top right. The texture checks use
        // the other two, 2 at the top left and 1 at the bottom right, so all four corners are
        // covered.
        EXPECT_FLOAT_EQ(q.v[0].x, c.shown.minX()) << c.what;
        EXPECT_FLOAT_EQ(q.v[0].y, c.shown.minY()) << c.what;
        EXPECT_FLOAT_EQ(q.v[3].x, c.shown.maxX()) << c.what;
        EXPECT_FLOAT_EQ(q.v[3].y, c.shown.maxY()) << c.what;
        EXPECT_NEAR(q.v[2].u, c.u0, 1e-6) << c.what;
        EXPECT_NEAR(q.v[2].v, c.v0, 1e-6) << c.what;
        EXPECT_NEAR(q.v[1].u, c.u1, 1e-6) << c.what;
        EXPECT_NEAR(q.v[1].v, c.v1, 1e-6) << c.what;
    }
    // A new timer stands at 0 and must give no quad at all, not one of zero size.
    auto empty = ProgressTimer::create(barPicture());
    empty->setType(ProgressType::Bar);
    EXPECT_TRUE(empty->localQuads(255).empty()) << "0 % shows nothing";
    // Without a texture there is no timer, so create returns null.
    EXPECT_FALSE(ProgressTimer::create(RefPtr<Texture>()));
}

TEST(ProgressTimer, MadeFromASpriteTakesItsPictureAndTint) {
    auto stub = Sprite::createWithTexture(barPicture());
    // Set before the timer is made, since the colour is taken from the sprite at that point.
    stub->setColor(Color3B{1, 2, 3});
    auto bar = ProgressTimer::create(stub);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->getSpriteFrame(), stub->getSpriteFrame());
    EXPECT_EQ(bar->getContentSize(), Size(20, 10));
    // At 0 there would be no quads, and the index below needs at least one.
    bar->setPercentage(100);
    EXPECT_EQ(bar->localQuads(255)[0].v[0].color, Color4B(1, 2, 3, 255));
}

TEST(ProgressTimer, TrimmedFrameIsCutWhereItSits) {
    // The frame's 10 x 10 points sit in the left half of a 20 x 10 untrimmed picture.
    auto frame = SpriteFrame::create(barPicture(), Rect(0, 0, 20, 20), Vec2(-5, 0), Size(20, 10));
    // The offset of -5 is between the centres: the untrimmed centre is x = 10, so the piece is
    // centred on 5 and spans 0 to 10.
    auto bar = ProgressTimer::create(frame);
    bar->setType(ProgressType::Bar);
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    EXPECT_EQ(bar->getContentSize(), Size(20, 10));
    // The percentage counts along the untrimmed width: 25 % of 20 points is 5, half of the
    // 10-point piece.
    bar->setPercentage(25);
    auto q = bar->localQuads(255);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_FLOAT_EQ(q[0].v[3].x, 5);
    EXPECT_FLOAT_EQ(q[0].v[3].u, 0.25f) << "half of the frame's 20 pixels of the 40-pixel texture";
    // 75 % would reach x = 15, but the piece ends at 10, so both position and texture coordinate
    // stop at its edge.
    bar->setPercentage(75);
    q = bar->localQuads(255);
    EXPECT_FLOAT_EQ(q[0].v[3].x, 10) << "nothing drawn past the trimmed picture";
    EXPECT_FLOAT_EQ(q[0].v[3].u, 0.5f);
}

TEST(ProgressTimer, RadialSweepCoversItsShareOfThePicture) {
    auto square =
        Texture::createWithPixels(40, 40, std::vector<uint8_t>(40 * 40 * 4, 255), 2.0f, "sq");
    // From the centre of a square, every eighth of a turn sweeps an eighth of the area.
    for (float pct : {12.5f, 25.0f, 37.5f, 50.0f, 87.5f}) {
        // Area follows the percentage exactly only at multiples of an eighth: 12.5 % is a triangle
        // with legs of 10 and 10, area 50, which is 400 / 8. Other angles would need a different
        // expected value.
        auto timer = ProgressTimer::create(square);
        timer->setPercentage(pct);
        float area = 0;
        for (const Quad& q : timer->localQuads(255)) {
            area += triangleArea(q);
            for (const Vertex& v : q.v) {
                // Texture coordinates follow directly from position, so the sweep uncovers a
                // picture that stays in place and is not stretched. The fourth vertex must obey
                // this too.
                EXPECT_NEAR(v.u, v.x / 20, 1e-5);
                EXPECT_NEAR(v.v, 1 - v.y / 20, 1e-5);
            }
        }
        EXPECT_NEAR(area, 400 * pct / 100, 1e-3) << pct;
    }
    // A quarter clockwise from twelve is the top-right quarter; reversed, the top-left one.
    auto timer = ProgressTimer::create(square);
    // The centre is at (10, 10), so one comparison on each axis tells the quarters apart.
    timer->setPercentage(25);
    for (const Quad& q : timer->localQuads(255))
        for (const Vertex& v : q.v) EXPECT_TRUE(v.x >= 10 && v.y >= 10);
    // The percentage is left at 25, so only the side of the sweep changes.
    timer->setReverseDirection(true);
    for (const Quad& q : timer->localQuads(255))
        for (const Vertex& v : q.v) EXPECT_TRUE(v.x <= 10 && v.y >= 10);
}

// The base fixture supplies the scene and the driver that moves time forward.
class ProgressToTest : public engine::testing::EngineTest {};

TEST_F(ProgressToTest, MovesThePercentageOverItsDuration) {
    auto bar = ProgressTimer::create(barPicture());
    bar->setType(ProgressType::Bar);
    bar->setPercentage(20);
    scene->addChild(bar);
    bar->runAction(ProgressTo::create(1.0f, 80));
    driver->advance(0.5);
    // Halfway from 20 to 80 is 50. At 60 per second the tolerance of 1.5 allows 0.025 s of
    // difference in stepping.
    EXPECT_NEAR(bar->getPercentage(), 50, 1.5);
    // The total of 1.1 s runs past the end, where the value must be exactly the target and not
    // beyond it.
    driver->advance(0.6);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 80);
    // This action starts from its own 100, not from the 80 the bar now shows, and falls by 200 per
    // second, hence the wider tolerance below.
    bar->runAction(ProgressFromTo::create(0.5f, 100, 0));
    driver->advance(0.25);
    EXPECT_NEAR(bar->getPercentage(), 50, 3.5);
    driver->advance(0.5);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 0);
}
