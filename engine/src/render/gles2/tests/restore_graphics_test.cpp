// A graphics context made again (the host's surface re-created): after restoreGraphics the
// renderer draws the same picture, with its shaders built and its textures uploaded anew.
#include "engine/nodes/sprite.h"
#include "engine/platform/sdl/gl_context.h"
#include "gl_test_support.h"

namespace engine::testing {
namespace {

TEST_F(PixelTest, AfterRestoringGraphicsTheSameSceneDrawsTheSame) {
    constexpr Rgba kRed{255, 0, 0, 255}, kBlack{0, 0, 0, 255};
    RefPtr<Texture> red = solid(20, 10, kRed);
    RefPtr<Sprite> s = Sprite::createWithTexture(red);
    s->setPosition(100, 200);
    scene->addChild(s);
    ASSERT_RENDERS();
    EXPECT_PIXEL(atPoint(100, 200), kRed);
    EXPECT_NE(red->handle, 0u);

    GlContext::getInstance().renderer().restoreGraphics();
    EXPECT_EQ(red->handle, 0u) << "the old context's texture name was kept";
    ASSERT_RENDERS();
    EXPECT_PIXEL(atPoint(100, 200), kRed);
    EXPECT_PIXEL(atPoint(120, 200), kBlack);
    EXPECT_EQ(red->uploadedVersion, red->version());
}

}  // namespace
}  // namespace engine::testing
