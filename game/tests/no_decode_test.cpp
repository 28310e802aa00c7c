// A level played without a renderer decodes no picture: sizes come from the files' headers, so
// the lab, the sweep and headless runs never pay for pixels they do not draw.
#include "data/game_data.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture.h"
#include "scene_harness.h"

namespace {

class NoDecodeTest : public scenetest::SceneTest {};

TEST_F(NoDecodeTest, ALevelWithACombinationDecodesNoPicture) {
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();
    data::GameData::getInstance()->setGuideLevel(999);  // no guide holding the board
    unsigned before = engine::Texture::decodeCount();
    ASSERT_TRUE(openLevel(1));
    // Colour bomb and striped piece: effects, particles, floating scores, refills.
    put(4, 4, 1, play::POWER_CS);
    put(5, 4, 2, play::POWER_H);
    swap(4, 4, 'r');
    EXPECT_TRUE(settle());
    EXPECT_LT(scene->goals().movesLeft, 20);
    EXPECT_EQ(engine::Texture::decodeCount(), before);
}

}  // namespace
