// Pictures no screen uses any more give their uploads back when a scene replaces another, and
// draw the same when a later screen uses them again; pictures that cannot decode again, or that
// something still holds, keep theirs.
#include "engine/nodes/sprite.h"
#include "gl_test_support.h"

#include "png_bytes.h"

namespace engine::testing {
namespace {

std::vector<uint8_t> redPng() {
    std::vector<uint8_t> px;
    for (int i = 0; i < 20 * 10; ++i) px.insert(px.end(), {255, 0, 0, 255});
    return brisk_testing::encodePng(20, 10, 4, px);
}

TEST_F(PixelTest, UnusedPicturesGiveTheirUploadsBackWhenTheSceneChanges) {
    constexpr Rgba kRed{255, 0, 0, 255};
    TextureCache& cache = TextureCache::getInstance();
    cache.addTexture("test/red.png", Texture::createFromEncoded(redPng(), "test/red.png"));
    cache.addTexture("test/made.png", solid(4, 4, kRed));
    Texture* red = cache.getTextureForKey("test/red.png").get();
    Texture* made = cache.getTextureForKey("test/made.png").get();
    scene->addChild(Sprite::createWithTexture(cache.getTextureForKey("test/red.png")));
    scene->addChild(Sprite::createWithTexture(cache.getTextureForKey("test/made.png")));
    ASSERT_RENDERS();
    ASSERT_NE(red->handle, 0u);
    ASSERT_NE(made->handle, 0u);

    cache.releaseUnusedUploads();  // both still drawn
    EXPECT_NE(red->handle, 0u);

    // The next screen: the old one and its sprites go, the cache alone holds the pictures.
    RefPtr<Scene> next = Scene::create();
    Director::getInstance().replaceScene(next);
    scene = next;
    driver->step();
    EXPECT_EQ(red->handle, 0u) << "a picture only the cache holds kept its upload";
    EXPECT_NE(made->handle, 0u) << "pixels made in memory cannot decode again";

    RefPtr<Sprite> again = Sprite::createWithTexture(cache.getTextureForKey("test/red.png"));
    again->setPosition(100, 200);
    scene->addChild(again);
    ASSERT_RENDERS();
    EXPECT_PIXEL(atPoint(100, 200), kRed);
    EXPECT_NE(red->handle, 0u);
    cache.removeTextureForKey("test/red.png");
    cache.removeTextureForKey("test/made.png");
}

}  // namespace
}  // namespace engine::testing
