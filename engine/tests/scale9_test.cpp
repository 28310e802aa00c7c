/*
 * Checks how a sprite cut into nine slices lays them out, first as slices() reports them and then
 * as the quads it draws. Most tests share one frame of 30 x 30 pixels at 2 pixels per point.
 * Expected rects are in points from the sprite's bottom-left corner, while expected pixels are in
 * the texture from its top-left, so the two y axes run opposite ways. The last test changes
 * process-wide caches, the resource root and the log sink, and has to put them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/base/log.h"
#include "engine/io/file_utils.h"
#include "engine/nodes/scale9_sprite.h"
#include "engine/render/draw_list.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture.h"

using namespace engine;

namespace {

// 30 x 30 pixels: 15 x 15 points.
RefPtr<SpriteFrame> squareFrame() {
    auto tex =
        Texture::createWithPixels(30, 30, std::vector<uint8_t>(30 * 30 * 4, 255), 2.0f, "square");
    return SpriteFrame::createWithTexture(tex, "square");
}

// The first rect is where the slice lands in the sprite, the second the part of the texture it
// shows.
void expectSlice(const Scale9Sprite::Slice& s, Rect rect, Rect pixels) {
    EXPECT_EQ(s.rect, rect);
    EXPECT_EQ(s.pixels, pixels);
}

}  // namespace

// The 15 point frame has caps of 5 on every side. At 40 x 20 the middle gets 40 - 5 - 5 = 30 by 20
// - 5 - 5 = 10 points. Slices run row by row from the bottom left, so 4 is the centre and 8 the
// top right.
TEST(Scale9Sprite, CornersKeepTheirSizeWhileTheMiddleStretches) {
    auto s9 = Scale9Sprite::createWithSpriteFrame(squareFrame());
    ASSERT_TRUE(s9);
    EXPECT_EQ(s9->getContentSize(), Size(15, 15));
    EXPECT_EQ(s9->getCapInsets(), Rect(5, 5, 5, 5)) << "the middle third by default";
    s9->setPreferredSize(Size(40, 20));
    auto slices = s9->slices();
    ASSERT_EQ(slices.size(), 9u);
    expectSlice(slices[0], Rect(0, 0, 5, 5),
                Rect(0, 20, 10, 10));  // bottom-left: the picture's bottom
    expectSlice(slices[1], Rect(5, 0, 30, 5), Rect(10, 20, 10, 10));   // bottom edge, stretched
    expectSlice(slices[4], Rect(5, 5, 30, 10), Rect(10, 10, 10, 10));  // centre
    expectSlice(slices[8], Rect(35, 15, 5, 5), Rect(20, 0, 10, 10));   // top-right
}

TEST(Scale9Sprite, InsetsAreMeasuredFromTheTopLeftAndCapsShrinkWhenThereIsNoRoom) {
    // Caps: left 2, right 3, top 4, bottom 5 points.
    auto s9 = Scale9Sprite::createWithSpriteFrame(squareFrame(), Rect(2, 4, 10, 6));
    // The right cap is 15 - 2 - 10 = 3 and the bottom cap 15 - 4 - 6 = 5 points. The top-right
    // slice therefore starts at 25 - 3 = 22 and 29 - 4 = 25, and shows the texture from pixel (15
    // - 3) * 2 = 24.
    s9->setContentSize(Size(25, 29));
    auto slices = s9->slices();
    ASSERT_EQ(slices.size(), 9u);
    expectSlice(slices[0], Rect(0, 0, 2, 5), Rect(0, 20, 4, 10));
    expectSlice(slices[8], Rect(22, 25, 3, 4), Rect(24, 0, 6, 8));

    s9->setContentSize(Size(2.5f, 18));  // half the room the side caps need
    slices = s9->slices();
    // The side caps need 5 points and get 2.5, so they shrink by half to 1 and 1.5. That leaves
    // two columns of three rows, and index 1 is now the right cap of the bottom row.
    ASSERT_EQ(slices.size(), 6u) << "no middle column";
    EXPECT_EQ(slices[0].rect, Rect(0, 0, 1, 5));
    EXPECT_EQ(slices[1].rect, Rect(1, 0, 1.5f, 5));
    EXPECT_EQ(slices[1].pixels, Rect(24, 20, 6, 10)) << "the right cap's whole picture, squeezed";
}

TEST(Scale9Sprite, DrawsTintedSlicesAroundItsCentre) {
    auto s9 = Scale9Sprite::createWithSpriteFrame(squareFrame());
    s9->setPreferredSize(Size(40, 20));
    s9->setPosition(100, 100);
    s9->setColor(Color3B{10, 20, 30});
    s9->setOpacity(100);
    DrawList list;
    s9->visit(list, AffineTransform::identity(), 255);
    ASSERT_EQ(list.quadCount(), 9u);
    const Quad& bl = list.quads()[0];
    // The 40 x 20 sprite is centred on (100, 100), so its left edge is at 100 - 20 = 80 and its
    // bottom at 100 - 10 = 90. Corner 0 of a quad is the bottom left and corner 3 the top right.
    EXPECT_FLOAT_EQ(bl.v[0].x, 80);
    EXPECT_FLOAT_EQ(bl.v[0].y, 90);
    EXPECT_FLOAT_EQ(bl.v[3].x, 85);
    EXPECT_FLOAT_EQ(bl.v[3].u, 10.0f / 30);
    EXPECT_FLOAT_EQ(bl.v[3].v, 20.0f / 30);
    EXPECT_FLOAT_EQ(bl.v[0].v, 1.0f);
    EXPECT_EQ(bl.v[0].color, Color4B(10, 20, 30, 100));
    EXPECT_EQ(list.drawCallCount(), 1u);
}

// The drawn slices are kept between frames; after each change a draw must show slices() again.
TEST(Scale9Sprite, DrawnSlicesFollowEveryChangeAfterTheFirstDraw) {
    auto s9 = Scale9Sprite::createWithSpriteFrame(squareFrame());
    // Draws with the identity transform, so the quad corners are in the sprite's own coordinates
    // and can be compared with slices() directly. A failed ASSERT leaves only this lambda; the
    // later stages still run.
    auto drawnMatchSlices = [&](const char* after) {
        DrawList list;
        s9->draw(list, AffineTransform::identity(), 255);
        auto slices = s9->slices();
        ASSERT_EQ(list.quadCount(), slices.size()) << after;
        const Texture* tex = s9->getSpriteFrame()->getTexture();
        for (size_t i = 0; i < slices.size(); ++i) {
            const Quad& q = list.quads()[i];
            EXPECT_EQ(Rect(q.v[0].x, q.v[0].y, q.v[3].x - q.v[0].x, q.v[3].y - q.v[0].y),
                      slices[i].rect)
                << after << ", slice " << i;
            EXPECT_FLOAT_EQ(q.v[0].u, slices[i].pixels.minX() / float(tex->pixelsWide()))
                << after << ", slice " << i;
            EXPECT_FLOAT_EQ(q.v[3].v, slices[i].pixels.minY() / float(tex->pixelsHigh()))
                << after << ", slice " << i;
        }
    };
    // The first draw fills what is kept; without it the changes below would have nothing stale to
    // show.
    drawnMatchSlices("first draw");
    s9->setPreferredSize(Size(40, 20));
    drawnMatchSlices("size");
    s9->setCapInsets(Rect(2, 4, 10, 6));
    drawnMatchSlices("insets");
    s9->setSpriteFrame(SpriteFrame::createWithTexture(
        Texture::createWithPixels(60, 30, std::vector<uint8_t>(60 * 30 * 4, 255), 2.0f, "wide")));
    drawnMatchSlices("frame");
    // Changes the texture behind the sprite's back: the frame and the texture object stay the same
    // and no setter of the sprite is called.
    s9->getSpriteFrame()->getTexture()->updatePixels(120, 60,
                                                     std::vector<uint8_t>(120 * 60 * 4, 255));
    drawnMatchSlices("texture resized");
}

TEST(Scale9Sprite, FromFileOrFrameNameAndMissingPictures) {
    FileUtils::getInstance().setResourceRoot(
        std::filesystem::path(__FILE__).parent_path().string() + "/fixtures/fonts/");
    auto fromFile = Scale9Sprite::create("digits.png");
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->getOriginalSize(), Size(20, 20));

    SpriteFrameCache::getInstance().addSpriteFrame(squareFrame(), "images/white.png");
    auto fromFrame =
        Scale9Sprite::createWithSpriteFrameName("images/white.png", Rect(1, 1, 13, 13));
    ASSERT_TRUE(fromFrame);
    EXPECT_EQ(fromFrame->getCapInsets(), Rect(1, 1, 13, 13));

    std::vector<std::string> errors;
    // The sink refers to the local errors, so it has to be taken off again before this test
    // returns.
    setLogSink(
        [&](LogPriority, const std::string&, const std::string& line) { errors.push_back(line); });
    EXPECT_FALSE(Scale9Sprite::create("none.png"));
    EXPECT_FALSE(Scale9Sprite::createWithSpriteFrameName("none.png"));
    setLogSink({});
    auto logged = [&](const std::string& text) {
        return std::find(errors.begin(), errors.end(), text) != errors.end();
    };
    EXPECT_TRUE(logged("none.png: picture not found"));
    EXPECT_TRUE(logged("none.png: no such sprite frame"));
    SpriteFrameCache::getInstance().removeSpriteFrames();
    TextureCache::getInstance().removeAllTextures();
    FileUtils::getInstance().setResourceRoot("");
}
