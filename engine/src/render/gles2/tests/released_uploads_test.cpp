// Pictures no screen uses any more give their uploads back when a scene replaces another, and
// draw the same when a later screen uses them again; pictures that cannot decode again, or that
// something still holds, keep theirs. A frame's new pictures keep no decoded copy once uploaded.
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

std::vector<uint8_t> solidPng(Rgba c) {
    std::vector<uint8_t> px;
    for (int i = 0; i < 20 * 10; ++i)
        for (int v : {c.r, c.g, c.b, c.a}) px.push_back(static_cast<uint8_t>(v));
    return brisk_testing::encodePng(20, 10, 4, px);
}

// A frame that uploads several new pictures decodes them together on several threads, or, with
// one decoding thread, each as it is uploaded; either way every picture decodes once, draws the
// same and keeps no decoded copy.
TEST_F(PixelTest, NewPicturesOfAFrameDrawTheSameDecodedTogetherOrOneAfterAnother) {
    struct Threads {
        ~Threads() { Texture::setDecodeThreads(0); }
    } restore;
    const Rgba colours[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    for (unsigned threads : {0u, 1u}) {
        Texture::setDecodeThreads(threads);
        std::vector<RefPtr<Texture>> pictures;
        for (int i = 0; i < 3; ++i) {
            pictures.push_back(Texture::createFromEncoded(solidPng(colours[i]), "p.png"));
            RefPtr<Sprite> s = Sprite::createWithTexture(pictures.back());
            s->setPosition(40.0f + 60.0f * static_cast<float>(i), 100);
            scene->addChild(s);
        }
        const unsigned before = Texture::decodeCount();
        ASSERT_RENDERS();
        EXPECT_EQ(Texture::decodeCount(), before + 3) << threads << " threads";
        for (int i = 0; i < 3; ++i) {
            EXPECT_PIXEL(atPoint(40.0f + 60.0f * static_cast<float>(i), 100), colours[i])
                << threads << " threads";
            EXPECT_FALSE(pictures[static_cast<size_t>(i)]->hasDecodedPixels()) << threads;
        }
        scene->removeAllChildren();
    }
}

}  // namespace
}  // namespace engine::testing
