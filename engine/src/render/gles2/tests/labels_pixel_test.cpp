// Labels on screen: what they draw stays inside their bounds, in their colour.
#include <filesystem>

#include "engine/io/file_utils.h"
#include "engine/render/texture.h"
#include "engine/text/label_bmfont.h"
#include "engine/text/label_ttf.h"
#include "gl_test_support.h"

using namespace engine;
using engine::testing::Rgba;

namespace {

// Draws one label at a time on an otherwise empty scene and counts lit pixels inside and outside
// the box it should fill. The font folder is found from this source file's own path, climbing four
// directories to engine and then down to tests/fixtures/fonts, so the working directory does not
// matter. The fixture points the global file lookup there and empties the shared caches
// afterwards.
const std::string kFonts =
    (std::filesystem::path(__FILE__).parent_path() / "../../../../tests/fixtures/fonts/")
        .lexically_normal()
        .string();

class LabelPixelTest : public engine::testing::PixelTest {
protected:
    void SetUp() override {
        PixelTest::SetUp();
        FileUtils::getInstance().setResourceRoot(kFonts);
    }
    void TearDown() override {
        FileUtils::getInstance().setResourceRoot("");
        FileUtils::getInstance().purgeCachedEntries();
        // Font configurations and textures sit in process-wide caches, so what this test loaded
        // would otherwise still be there for the next one.
        BMFontConfiguration::purgeCachedData();
        TextureCache::getInstance().removeAllTextures();
        PixelTest::TearDown();
    }
    // Lit pixels (any channel above 60) inside and outside a box of frame pixels.
    void countLit(int x0, int y0, int x1, int y1, int& inside, int& outside) const {
        inside = outside = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                Rgba c = at(x, y);
                // A pixel counts as dark only if all three channels are at most 60, so faint
                // smoothed edges are ignored.
                if (c.r <= 60 && c.g <= 60 && c.b <= 60) continue;
                // The box is half open: x0 and y0 belong to it, x1 and y1 do not.
                bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
                (in ? inside : outside)++;
            }
    }
};

}  // namespace

TEST_F(LabelPixelTest, SystemFontTextDrawsInsideItsBounds) {
    auto label = LabelTTF::create("Score 中文", "Arial", 20);
    label->setPosition(160, 240);
    label->setColor(Color3B{255, 255, 0});
    scene->addChild(label);
    ASSERT_RENDERS();
    Rect box = label->getBoundingBox();
    int inside = 0, outside = 0;
    // Points become pixels by doubling. The low edges round down and the high edges up, so a pixel
    // the box covers only in part counts as inside.
    countLit(int(box.minX() * 2), int(box.minY() * 2), int(std::ceil(box.maxX() * 2)),
             int(std::ceil(box.maxY() * 2)), inside, outside);
    // Without this lower bound a label that drew nothing would pass, since it lights nothing
    // outside either.
    EXPECT_GT(inside, 500);
    EXPECT_EQ(outside, 0);
}

TEST_F(LabelPixelTest, BitmapGlyphsLandWhereTheLayoutPutsThem) {
    // The fixture's A is a solid 8 x 12 pixel block, one point below the line top.
    auto label = LabelBMFont::create("AA", "tiny.fnt");
    ASSERT_TRUE(label->getConfiguration());
    label->setAnchorPoint({0, 0});
    label->setPosition(100, 200);  // content 10 x 8 points
    label->setColor(Color3B{255, 0, 0});
    scene->addChild(label);
    ASSERT_RENDERS();
    EXPECT_PIXEL(atPoint(102, 204), (Rgba{255, 0, 0, 255})) << atPoint(102, 204);
    EXPECT_PIXEL(atPoint(107, 204), (Rgba{255, 0, 0, 255})) << atPoint(107, 204);
    // Falls on pixel column 209, in the gap between the two blocks.
    EXPECT_PIXEL(atPoint(104.5f, 204), (Rgba{0, 0, 0, 255})) << "between the glyphs";
    EXPECT_PIXEL(atPoint(102, 207.5f), (Rgba{0, 0, 0, 255})) << "the point above the glyph";
    int inside = 0, outside = 0;
    countLit(200, 400, 220, 416, inside, outside);
    // Two blocks of 8 x 12 make 192 pixels, so a missing, stretched or blurred row changes the
    // count.
    EXPECT_EQ(inside, 2 * 8 * 12);
    EXPECT_EQ(outside, 0);
}
