// Sprite sheets: frames, trimming, and what a broken sheet does (a clear line, never a crash);
// sprites made from frames honour the untrimmed size and the trim offset.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/base/log.h"
#include "engine/io/file_utils.h"
#include "engine/nodes/sprite.h"
#include "engine/render/draw_list.h"
#include "engine/render/sprite_frame_cache.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Collects log lines for as long as the object lives. The sink holds a pointer to this object, so
// it must not be copied or moved while active. Each line is stored as "tag: line".
struct LogCapture {
    LogCapture() {
        // Any priority other than Error lands in warnings, so a test that counts warnings counts
        // informational lines too.
        setLogSink([this](LogPriority p, const std::string& tag, const std::string& line) {
            (p == LogPriority::Error ? errors : warnings).push_back(tag + ": " + line);
        });
    }
    // Installs an empty sink instead of bringing back the one that was there before, so two
    // captures in overlapping scopes would leave the outer one deaf.
    ~LogCapture() { setLogSink({}); }
    // Both parts must occur in the same line. Finding the file name in one error and the reason in
    // another does not count. The tag is part of the searched text.
    bool anyErrorHas(const std::string& a, const std::string& b = "") const {
        for (const auto& e : errors)
            if (e.find(a) != std::string::npos && e.find(b) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> errors, warnings;
};

// Name and body go in without XML escaping, so both must already be valid inside a plist.
std::string frameXml(const std::string& name, const std::string& body) {
    return "<key>" + name + "</key><dict>" + body + "</dict>";
}

// Nothing is checked here, so negative and huge numbers reach the loader unchanged; the bad-frame
// cases depend on that.
std::string rect(int x, int y, int w, int h) {
    return "<key>x</key><integer>" + std::to_string(x) + "</integer><key>y</key><integer>" +
           std::to_string(y) + "</integer><key>width</key><integer>" + std::to_string(w) +
           "</integer><key>height</key><integer>" + std::to_string(h) + "</integer>";
}

// Passing metadata replaces the default as a whole. A caller that only wants to add a scale also
// loses the texture entry and has to repeat it, unless the missing name is what it tests.
std::string sheetXml(const std::string& frames,
                     const std::string& metadata = "<key>texture</key><string>sheet.png</string>") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
           "version=\"1.0\"><dict><key>metadata</key><dict>" +
           metadata + "</dict><key>frames</key><dict>" + frames + "</dict></dict></plist>\n";
}

// Gives each test a temporary directory with one real picture and one fake. The search paths and
// both caches are process-wide singletons, so they are reset on both sides of a test; otherwise a
// frame or texture left by an earlier test could make a later one pass or fail.
class SpriteSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time apart. Tests within one
        // process reuse the path, which TearDown deletes each time.
        dir_ = fs::temp_directory_path() / ("brisk_sheet_" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "art");
        // 140 x 70 pixels: the left half red, the right half blue.
        std::vector<uint8_t> px(140 * 70 * 4);
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 140; ++x) {
                // Rows are packed with four bytes per pixel: pixel (70, 0), the first blue one,
                // starts at byte 280, and row 1 starts at byte 560.
                uint8_t* p = &px[(y * 140 + x) * 4];
                p[0] = x < 70 ? 255 : 0;
                p[2] = x < 70 ? 0 : 255;
                p[1] = 0;
                p[3] = 255;
            }
        stbi_write_png((dir_ / "art/sheet.png").c_str(), 140, 70, 4, px.data(), 140 * 4);
        // This file exists but does not decode, which keeps the undecodable case distinct from the
        // case of a texture that is not there.
        write("art/garbage.png", "this is not a png");
        // Saved before the paths are replaced, so that TearDown can put them back.
        saved_ = FileUtils::getInstance().getSearchPaths();
        FileUtils::getInstance().setSearchPaths({dir_.string()});
        SpriteFrameCache::getInstance().removeSpriteFrames();
        TextureCache::getInstance().removeAllTextures();
    }
    // googletest also runs this after a failed ASSERT in the test body, so the shared state is
    // restored then as well.
    void TearDown() override {
        SpriteFrameCache::getInstance().removeSpriteFrames();
        TextureCache::getInstance().removeAllTextures();
        FileUtils::getInstance().setSearchPaths(saved_);
        fs::remove_all(dir_);
    }
    // The temporary stream is destroyed at the end of its statement, so the text is flushed and
    // the file closed before the purge. The name is relative to the temporary directory, and its
    // folder must already exist, since an ofstream does not create one.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
        FileUtils::getInstance().purgeCachedEntries();
    }
    // The result is null for a name that is not loaded; the bad-frame tests rely on this.
    RefPtr<SpriteFrame> frame(const std::string& name) {
        return SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    }

    fs::path dir_;
    std::vector<std::string> saved_;
};

TEST_F(SpriteSheetTest, FramesCarryRectTrimAndScale) {
    // All numbers in the sheet are pixels. The trimmed frame ends at x = 80 + 50 = 130 and y = 10
    // + 40 = 50, inside the 140 x 70 picture.
    write("art/pieces.plist",
          sheetXml(frameXml("red.png", rect(0, 0, 70, 70)) +
                   frameXml("blue_trimmed.png", rect(80, 10, 50, 40) +
                                                    "<key>sourceWidth</key><integer>74</integer>"
                                                    "<key>sourceHeight</key><integer>60</integer>"
                                                    "<key>offsetX</key><integer>6</integer>"
                                                    "<key>offsetY</key><integer>-4</integer>")));
    LogCapture log;
    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("art/pieces.plist"));
    EXPECT_TRUE(log.errors.empty());

    RefPtr<SpriteFrame> red = frame("red.png");
    ASSERT_TRUE(red);
    EXPECT_EQ(red->getRectInPixels(), Rect(0, 0, 70, 70));
    // With no source size given, the original size is that of the frame itself: 70 pixels / 2 = 35
    // points.
    EXPECT_EQ(red->getOriginalSize(), Size(35, 35));  // default scale 2
    RefPtr<SpriteFrame> blue = frame("blue_trimmed.png");
    ASSERT_TRUE(blue);
    // Size, original size and offset are all divided by the scale: 50 x 40 becomes 25 x 20, 74 x
    // 60 becomes 37 x 30, and (6, -4) becomes (3, -2).
    EXPECT_EQ(blue->getSize(), Size(25, 20));
    EXPECT_EQ(blue->getOriginalSize(), Size(37, 30));
    EXPECT_EQ(blue->getOffset(), Vec2(3, -2));
    // Both frames share the one texture, cached under the name beside the plist.
    EXPECT_EQ(red->getTexture(), blue->getTexture());
    EXPECT_EQ(TextureCache::getInstance().getTextureForKey("art/sheet.png").get(),
              red->getTexture());
}

TEST_F(SpriteSheetTest, MetadataScaleAndDefaultTextureName) {
    // No texture named: the PNG of the plist's own name.
    write("art/sheet.plist",
          sheetXml(frameXml("a.png", rect(0, 0, 70, 70)), "<key>scale</key><real>1</real>"));
    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("art/sheet.plist"));
    ASSERT_TRUE(frame("a.png"));
    // At scale 1 a pixel is a point, so 70 stays 70 where the default scale would give 35.
    EXPECT_EQ(frame("a.png")->getOriginalSize(), Size(70, 70));
}

// One faulty frame entry. The body is the entire value after the frame's key, including its own
// dict tags, so that a case can also supply something that is not a dictionary.
struct BadFrame {
    // Also becomes the test's name suffix, so it must be unique within the table and made of
    // letters and digits.
    const char* what;
    std::string body;
    const char* expect;  // part of the error line
    friend void PrintTo(const BadFrame& b, std::ostream* os) { *os << b.what; }
};

class SpriteSheetBadFrameTest : public SpriteSheetTest,
                                public ::testing::WithParamInterface<BadFrame> {};

// One bad entry must not fail the sheet: loading still returns true and the good frame is
// available. The error has to name file and frame in the same line.
TEST_P(SpriteSheetBadFrameTest, BadFrameIsNamedAndSkippedTheRestLoads) {
    write("art/bad.plist", sheetXml(frameXml("good.png", rect(0, 0, 70, 70)) +
                                    "<key>broken.png</key>" + GetParam().body));
    LogCapture log;
    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("art/bad.plist"));
    EXPECT_TRUE(frame("good.png"));
    EXPECT_FALSE(frame("broken.png"));
    EXPECT_TRUE(log.anyErrorHas("art/bad.plist", "'broken.png'"))
        << (log.errors.empty() ? "" : log.errors[0]);
    EXPECT_TRUE(log.anyErrorHas(GetParam().expect)) << (log.errors.empty() ? "" : log.errors[0]);
}

// The picture is 140 x 70, so OutsideTexture fails because 100 + 70 = 170 passes the right edge.
// SourceSmallerThanFrame claims a source 10 wide for a frame 20 wide. The rectangles in the
// remaining cases are kept simple so that the intended fault is the one reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteSheetBadFrameTest,
    ::testing::Values(
        BadFrame{
            "MissingHeight",
            "<dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer><key>width</key>"
            "<integer>10</integer></dict>",
            "'height'"},
        BadFrame{"NegativeWidth", "<dict>" + rect(0, 0, -5, 10) + "</dict>", "not positive"},
        BadFrame{"OutsideTexture", "<dict>" + rect(100, 0, 70, 70) + "</dict>",
                 "outside the 140x70"},
        BadFrame{"NegativeOrigin", "<dict>" + rect(-1, 0, 10, 10) + "</dict>", "outside"},
        // Origin plus size beyond int: the check itself must not overflow.
        BadFrame{"OriginAtIntMax", "<dict>" + rect(0, 2147483647, 10, 10) + "</dict>",
                 "outside the 140x70"},
        BadFrame{"SizeAtIntMax", "<dict>" + rect(5, 0, 2147483647, 10) + "</dict>",
                 "outside the 140x70"},
        BadFrame{
            "BeyondInt",
            "<dict><key>x</key><real>1e30</real><key>y</key><integer>0</integer><key>width</key>"
            "<integer>1</integer><key>height</key><integer>1</integer></dict>",
            "out of range 'x'"},
        BadFrame{"NotADict", "<string>0,0,70,70</string>", "not a dictionary"},
        BadFrame{"TextForNumber",
                 "<dict><key>x</key><string>left</string><key>y</key><integer>0</"
                 "integer><key>width</key>"
                 "<integer>1</integer><key>height</key><integer>1</integer></dict>",
                 "'x'"},
        BadFrame{
            "SourceSmallerThanFrame",
            "<dict>" + rect(0, 0, 20, 20) + "<key>sourceWidth</key><integer>10</integer></dict>",
            "smaller"}),
    [](const auto& info) { return std::string(info.param.what); });

// Here the text is the complete file, since these faults make the sheet unusable as a whole.
struct BadSheet {
    const char* what;
    std::string text;
    const char* expect;
    friend void PrintTo(const BadSheet& b, std::ostream* os) { *os << b.what; }
};

class SpriteSheetBadFileTest : public SpriteSheetTest,
                               public ::testing::WithParamInterface<BadSheet> {};

// A failed load must return false and also must not leave the sheet marked as loaded.
TEST_P(SpriteSheetBadFileTest, UnreadableSheetFailsWithItsName) {
    write("art/broken.plist", GetParam().text);
    LogCapture log;
    EXPECT_FALSE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("art/broken.plist"));
    EXPECT_FALSE(SpriteFrameCache::getInstance().isSheetLoaded("art/broken.plist"));
    EXPECT_TRUE(log.anyErrorHas("broken.plist", GetParam().expect))
        << (log.errors.empty() ? "" : log.errors[0]);
}

// TruncatedXml is cut after 120 characters, in the middle of the texture name, so every element
// opened up to there stays unclosed. ZeroScale names a good texture, which leaves the scale as its
// one fault.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteSheetBadFileTest,
    ::testing::Values(
        BadSheet{"NotXml", "frames: all of them", ""},
        BadSheet{"TruncatedXml", sheetXml(frameXml("a.png", rect(0, 0, 1, 1))).substr(0, 120), ""},
        BadSheet{"NoFrames",
                 "<plist version=\"1.0\"><dict><key>metadata</key><dict/></dict></plist>",
                 "no 'frames'"},
        BadSheet{"RootIsArray", "<plist version=\"1.0\"><array/></plist>", "root"},
        BadSheet{"TextureMissing",
                 sheetXml(frameXml("a.png", rect(0, 0, 1, 1)),
                          "<key>texture</key><string>none.png</string>"),
                 "'none.png' not found"},
        BadSheet{"TextureNotAPicture",
                 sheetXml(frameXml("a.png", rect(0, 0, 1, 1)),
                          "<key>texture</key><string>garbage.png</string>"),
                 "'garbage.png' cannot be decoded"},
        BadSheet{
            "ZeroScale",
            sheetXml(frameXml("a.png", rect(0, 0, 1, 1)),
                     "<key>texture</key><string>sheet.png</string><key>scale</key><real>0</real>"),
            "scale"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(SpriteSheetTest, MissingSheetFileIsReported) {
    LogCapture log;
    EXPECT_FALSE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("art/nowhere.plist"));
    EXPECT_TRUE(log.anyErrorHas("art/nowhere.plist"));
}

// The frames differ in their x origin, 0 and 70, which shows that the sheet loaded last wins.
TEST_F(SpriteSheetTest, RepeatedFrameNameReplacesWithAWarning) {
    write("art/one.plist", sheetXml(frameXml("piece.png", rect(0, 0, 70, 70))));
    write("art/two.plist", sheetXml(frameXml("piece.png", rect(70, 0, 70, 70))));
    LogCapture log;
    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("art/one.plist"));
    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("art/two.plist"));
    EXPECT_EQ(frame("piece.png")->getRectInPixels().origin.x, 70);
    // The capture starts before both loads, so this also requires that loading logs nothing else
    // below an error.
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_NE(log.warnings[0].find("piece.png"), std::string::npos);
}

// --- sprites from frames ---

TEST_F(SpriteSheetTest, TrimmedFrameSpriteKeepsUntrimmedGeometry) {
    write("art/pieces.plist",
          sheetXml(frameXml("t.png", rect(80, 10, 50, 40) +
                                         "<key>sourceWidth</key><integer>74</integer>"
                                         "<key>sourceHeight</key><integer>60</integer>"
                                         "<key>offsetX</key><integer>6</integer>"
                                         "<key>offsetY</key><integer>-4</integer>") +
                   frameXml("full.png", rect(0, 0, 70, 70))));
    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("art/pieces.plist"));
    RefPtr<Sprite> s = Sprite::createWithSpriteFrameName("t.png");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getContentSize(), Size(37, 30));
    // Trimmed 25 x 20 centred in 37 x 30, then moved by the offset (3, -2).
    Quad q = s->localQuad(255);
    // Centring leaves (37 - 25) / 2 = 6 on the left and (30 - 20) / 2 = 5 below. Corner 0 is the
    // lower left and corner 3 the upper right.
    EXPECT_FLOAT_EQ(q.v[0].x, 6 + 3);
    EXPECT_FLOAT_EQ(q.v[0].y, 5 - 2);
    EXPECT_FLOAT_EQ(q.v[3].x, 6 + 3 + 25);
    EXPECT_FLOAT_EQ(q.v[3].y, 5 - 2 + 20);
    // Texture coordinates: the frame's pixels, v = 0 at the picture's top row.
    EXPECT_FLOAT_EQ(q.v[0].u, 80.0f / 140);
    // Node y grows upwards while v grows downwards, so the lower corner takes the frame's bottom
    // edge, 10 + 40 = 50, and the upper corner takes 10.
    EXPECT_FLOAT_EQ(q.v[0].v, 50.0f / 70);
    EXPECT_FLOAT_EQ(q.v[3].v, 10.0f / 70);

    // Flipping mirrors inside the untrimmed box: the offset flips with the picture.
    s->setFlipX(true);
    // The quad is a copy, so it has to be fetched again after the flip.
    q = s->localQuad(255);
    // The box 9 to 34 mirrors to 3 to 28 in a width of 37. Corner 0 remains the left one, and u is
    // swapped instead: it now samples the frame's right edge, 80 + 50 = 130.
    EXPECT_FLOAT_EQ(q.v[0].x, 37 - (6 + 3 + 25));
    EXPECT_FLOAT_EQ(q.v[1].x, 37 - (6 + 3));
    EXPECT_FLOAT_EQ(q.v[0].u, 130.0f / 140);

    // A change of frame changes the content size and what is shown.
    ASSERT_TRUE(s->setSpriteFrame("full.png"));
    EXPECT_EQ(s->getContentSize(), Size(35, 35));
    EXPECT_TRUE(s->isFrameDisplayed(frame("full.png").get()));
    // An unknown name returns false and leaves the current frame in place.
    EXPECT_FALSE(s->setSpriteFrame("unknown.png"));
    EXPECT_TRUE(s->isFrameDisplayed(frame("full.png").get()));
}

TEST_F(SpriteSheetTest, SpritesFromFilesAndTextureRects) {
    RefPtr<Sprite> s = Sprite::create("art/sheet.png");
    ASSERT_TRUE(s);
    // 140 x 70 pixels at the default scale of 2.
    EXPECT_EQ(s->getContentSize(), Size(70, 35));
    s->setTextureRect(Rect(35, 0, 35, 35));  // points: the blue half
    EXPECT_EQ(s->getContentSize(), Size(35, 35));
    EXPECT_EQ(s->getTextureRect(), Rect(35, 0, 35, 35));
    // 35 points are 70 pixels, and 70 / 140 = 0.5.
    EXPECT_FLOAT_EQ(s->localQuad(255).v[0].u, 0.5f);

    LogCapture log;
    EXPECT_FALSE(Sprite::create("art/missing.png"));
    EXPECT_FALSE(Sprite::createWithSpriteFrameName("never_loaded.png"));
    EXPECT_TRUE(log.anyErrorHas("never_loaded.png"));
}

// A sprite keeps what it draws between frames; after each change the drawn quad must again be
// localQuad() (node space: drawn with the identity).
TEST_F(SpriteSheetTest, DrawnQuadFollowsEveryChangeAfterTheFirstDraw) {
    RefPtr<Sprite> s = Sprite::create("art/sheet.png");
    ASSERT_TRUE(s);
    // Draws into a fresh list each time, so exactly one quad is expected. The comparison is exact,
    // without tolerance, and includes the colour, so both sides must use the same opacity, 200. A
    // failing ASSERT leaves just this lambda; the later steps still run.
    auto drawnMatchesLocal = [&](const char* after) {
        DrawList list;
        s->draw(list, AffineTransform::identity(), 200);
        ASSERT_EQ(list.quadCount(), 1u) << after;
        Quad want = s->localQuad(200);
        for (int k = 0; k < 4; ++k) {
            const Vertex &a = list.quads()[0].v[k], &b = want.v[k];
            EXPECT_TRUE(a.x == b.x && a.y == b.y && a.u == b.u && a.v == b.v && a.color == b.color)
                << after << ", corner " << k;
        }
    };
    // Has to come before the changes: without a first draw there would be no kept quad that could
    // go stale.
    drawnMatchesLocal("first draw");
    s->setTextureRect(Rect(35, 0, 35, 35));
    drawnMatchesLocal("texture rect");
    s->setFlipX(true);
    drawnMatchesLocal("flip x");
    s->setFlipY(true);
    drawnMatchesLocal("flip y");
    s->setContentSize(Size(50, 40));
    drawnMatchesLocal("content size");
    // Halves the texture's height without calling any method of the sprite, so the sprite must
    // notice a change made to the texture it shares. The buffer holds four bytes per pixel.
    s->getTexture()->updatePixels(140, 35, std::vector<uint8_t>(140 * 35 * 4, 255));
    drawnMatchesLocal("texture resized");
    // The new frame uses the same texture, so comparing textures alone would not reveal this
    // change.
    s->setSpriteFrame(SpriteFrame::createWithTexture(s->getSpriteFrame()->texturePtr()));
    drawnMatchesLocal("new frame");
}

}  // namespace
