// Pictures no screen uses any more give their uploads back when a scene replaces another, and
// draw the same when a later screen uses them again; pictures that cannot decode again, or that
// something still holds, keep theirs.
#include "engine/nodes/sprite.h"
#include "gl_test_support.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine::testing {
namespace {

std::vector<uint8_t> redPng() {
    std::vector<uint8_t> px;
    for (int i = 0; i < 20 * 10; ++i) px.insert(px.end(), {255, 0, 0, 255});
    std::vector<uint8_t> out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* o = static_cast<std::vector<uint8_t>*>(ctx);
            o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, 20, 10, 4, px.data(), 20 * 4);
    return out;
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
