/*
 * Checks the path from text to quads: parsing font descriptions, decoding UTF-8, breaking lines,
 * laying out and rendering bitmap-font, character-map and system-font labels. Label tests create a
 * label, read its letters, size or texture, and pass it through drawn where the quads themselves
 * matter. The fixture points file lookup at the fixture fonts before each test and empties the
 * shared caches afterwards, because tests that count page reads or log lines depend on a cold
 * start. Two scope guards listen to the log and to page reads through global hooks, so no two
 * guards of one kind should overlap. Layout is measured in points and pictures in pixels, two
 * pixels to a point in the fixtures.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/io/file_utils.h"
#include "engine/render/draw_list.h"
#include "engine/render/texture.h"
#include "engine/text/bmfont.h"
#include "engine/text/font_face.h"
#include "engine/text/label_atlas.h"
#include "engine/text/label_bmfont.h"
#include "engine/text/label_ttf.h"
#include "temp_dir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Derived from the source path the compiler saw, so the fixtures must still lie beside the sources
// when the tests run. The trailing slash matters, as file names are appended directly.
const std::string kFonts = fs::path(__FILE__).parent_path().string() + "/fixtures/fonts/";

// Collects error lines while alive.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        // The sink holds a pointer to this object, so a capture must stay where it was built; a
        // copy would leave the sink writing into the first one.
        setLogSink([this](LogPriority p, const std::string& tag, const std::string& line) {
            // Warnings count as well as errors, which the test of cut texts relies on. The tag is
            // put in front, so tests search for a part of the line and don't compare it whole.
            if (p >= LogPriority::Warn) lines.push_back(tag + ": " + line);
        });
    }
    // Installs an empty sink and does not bring back an earlier one, so a nested capture would
    // leave the outer one deaf.
    ~LogCapture() { setLogSink({}); }
    std::string all() const {
        std::string s;
        for (const auto& l : lines) s += l + "\n";
        return s;
    }
};

class LabelsTest : public ::testing::Test {
protected:
    // Search paths are reset too, because some tests replace them with a temporary directory.
    void SetUp() override {
        FileUtils::getInstance().setResourceRoot(kFonts);
        FileUtils::getInstance().setSearchPaths({});
    }
    void TearDown() override {
        FileUtils::getInstance().setResourceRoot("");
        FileUtils::getInstance().setSearchPaths({});
        FileUtils::getInstance().purgeCachedEntries();
        // Font configurations are shared per file, and a page that is already read is not read
        // again. Without this purge and the texture purge below, a test expecting the first read
        // of tiny.png would depend on which tests ran before it.
        BMFontConfiguration::purgeCachedData();
        TextureCache::getInstance().removeAllTextures();
    }
};

// Draws a node alone (its own quads, in its parent's space).
DrawList drawn(Node& node) {
    // Identity transform and full parent opacity, so quad positions and alpha come from the node's
    // own position, anchor, colour and opacity.
    DrawList list;
    node.visit(list, AffineTransform::identity(), 255);
    return list;
}

// The texture quad i is drawn with.
Texture* textureOf(const DrawList& list, size_t i) {
    // Each command covers the half-open range from firstQuad to firstQuad + quadCount. With
    // firstQuad 2 and quadCount 3, quads 2, 3 and 4 match and 5 does not. An index outside the
    // quad commands gives null.
    for (const DrawCommand& c : list.commands())
        if (c.kind == DrawCommand::Kind::Quads && i >= c.firstQuad && i < c.firstQuad + c.quadCount)
            return c.texture;
    return nullptr;
}

// Compares with gtest's tolerance of a few float steps, as positions come from divisions and sums.
// The checks don't stop the test, so one call can report several wrong sides.
void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.minX(), x);
    EXPECT_FLOAT_EQ(r.minY(), y);
    EXPECT_FLOAT_EQ(r.size.width, w);
    EXPECT_FLOAT_EQ(r.size.height, h);
}

}  // namespace

// --- the .fnt parser ---

TEST_F(LabelsTest, FixtureFontParsesWithPagesCharsAndKerning) {
    auto cfg = BMFontConfiguration::create("tiny.fnt");
    ASSERT_TRUE(cfg);
    EXPECT_EQ(cfg->getLineHeight(), 16);
    EXPECT_EQ(cfg->getBase(), 13);
    ASSERT_EQ(cfg->getPageFiles().size(), 2u);
    ASSERT_NE(cfg->getPage(1), nullptr);
    EXPECT_EQ(cfg->getPage(1)->pixelsWide(), 32);
    // The font has pages 0 and 1; an index past the last gives null and no failure.
    EXPECT_EQ(cfg->getPage(2), nullptr);
    EXPECT_FLOAT_EQ(cfg->getScale(), 2.0f);
    EXPECT_EQ(cfg->charCount(), 5u);
    const auto* zhong = cfg->getChar(U'中');
    ASSERT_NE(zhong, nullptr);
    EXPECT_EQ(zhong->page, 1);
    EXPECT_EQ(zhong->xAdvance, 18);
    // Pairs are ordered: A before V has an entry, V before A has none and reads as 0. Values here
    // are still pixels, so -4 becomes -2 points in the layout tests.
    EXPECT_EQ(cfg->getKerning(U'A', U'V'), -4);
    EXPECT_EQ(cfg->getKerning(U'V', U'A'), 0);
    // Compares the pointers, so the second call must return the same object, not an equal one.
    EXPECT_EQ(BMFontConfiguration::create("tiny.fnt"), cfg) << "one load per file";
}

TEST_F(LabelsTest, BadFontTextIsRejectedNamingFileAndLine) {
    const std::string common =
        "common lineHeight=16 base=13 scaleW=64 scaleH=32 pages=1\npage id=0 file=\"p.png\"\n";
    // Each case pairs a broken text with the message it must log. Faults tied to one line name
    // that line; a page that never appears, or a missing common line, shows only at the end of the
    // text, so those messages carry the file name alone.
    struct Case {
        const char* what;
        std::string text;
        const char* expected;
    } cases[] = {
        {"not a number",
         common + "char id=65 x=1a y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=9 page=0\n",
         "bad.fnt:3: char: x='1a' is not a number"},
        {"empty number",
         common + "char id=65 x= y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=9\n",
         "bad.fnt:3: char: x='' is not a number"},
        {"outside the page",
         common + "char id=65 x=60 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=9\n",
         "bad.fnt:3: char 65: rectangle 60,0 8x8 outside the 64x32 page"},
        {"outside the page, every key in order",
         common + "char id=65 x=60 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=9 page=0 "
                  "chnl=15\n",
         "bad.fnt:3: char 65: rectangle 60,0 8x8 outside the 64x32 page"},
        {"negative size",
         common + "char id=65 x=0 y=0 width=-8 height=8 xoffset=0 yoffset=0 "
                  "xadvance=9 page=0 chnl=15\n",
         "bad.fnt:3: char 65: negative id or size"},
        {"too large a number",
         common + "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=99999999999 "
                  "page=0 chnl=15\n",
         "bad.fnt:3: char: xadvance='99999999999' is not a number"},
        {"undeclared page",
         common + "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=9 page=3\n",
         "bad.fnt:3: char 65: page 3 does not exist"},
        {"missing attribute", common + "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0\n",
         "bad.fnt:3: char: 'xadvance' missing"},
        {"page line missing",
         "common lineHeight=16 base=13 scaleW=64 scaleH=32 pages=2\npage id=0 file=\"p.png\"\n",
         "bad.fnt: page 1 declared by common but missing"},
        {"page without file",
         "common lineHeight=16 base=13 scaleW=64 scaleH=32 pages=1\npage id=0\n",
         "bad.fnt:2: page 0: no file"},
        {"no common", "info face=\"x\"\npage id=0 file=\"p.png\"\n",
         "bad.fnt:2: page before common"},
        {"empty file", "", "bad.fnt: no common line"},
        {"bad kerning", common + "kerning first=65 second=V amount=-1\n",
         "bad.fnt:3: kerning: second='V' is not a number"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a message left by an earlier case can't satisfy a later
        // one.
        LogCapture log;
        EXPECT_FALSE(BMFontConfiguration::parse(c.text, "bad.fnt")) << c.what;
        EXPECT_NE(log.all().find(c.expected), std::string::npos) << c.what << "\nlogged:\n"
                                                                 << log.all();
    }
}

TEST_F(LabelsTest, ToleratesCrLfQuotedSpacesAndUnknownTags) {
    // Every line ends in CR LF, so a parser that kept the CR would spoil the last value of a line,
    // such as chnl=15. The text also holds a blank line, an unknown tag, a file name with a space
    // and a number with a plus sign.
    std::string text =
        "info face=\"Two Words\" padding=0,0,0,0\r\ncommon lineHeight=10 base=8 scaleW=16 "
        "scaleH=16 pages=1\r\n"
        "page id=0 file=\"a page.png\"\r\nfuture thing=1\r\n\r\nchar id=49 x=0 y=0 width=4 "
        "height=4 xoffset=0 "
        "yoffset=0 xadvance=+5 page=0 chnl=15\r\n"
        // The same glyph in the tools' own form, and with its keys in another order.
        "char id=50 x=4 y=0 width=4 height=4 xoffset=-1 yoffset=2 xadvance=5 page=0 chnl=15\r\n"
        "char  xadvance=5 id=51 x=4 y=0 width=4 height=4 yoffset=2 xoffset=-1 chnl=15\r\n";
    auto cfg = BMFontConfiguration::parse(text, "crlf.fnt");
    ASSERT_TRUE(cfg);
    EXPECT_EQ(cfg->getPageFiles()[0], "a page.png");
    ASSERT_NE(cfg->getChar(U'1'), nullptr);
    EXPECT_EQ(cfg->getChar(U'1')->xAdvance, 5);
    const auto* two = cfg->getChar(U'2');
    const auto* three = cfg->getChar(U'3');
    ASSERT_TRUE(two && three);
    // Glyphs 50 and 51 describe the same cell, so key order and the doubled space after char must
    // make no difference. The line for 51 also leaves out page, which is allowed.
    for (const auto* c : {two, three}) {
        EXPECT_EQ(c->rect, Rect(4, 0, 4, 4));
        EXPECT_EQ(c->xOffset, -1);
        EXPECT_EQ(c->yOffset, 2);
        EXPECT_EQ(c->xAdvance, 5);
    }
}

TEST_F(LabelsTest, MissingFontOrPageGivesAnEmptyLabel) {
    const brisk::testing::TempDir dir("brisk-fonts-");
    // The stream is a temporary, so it is closed and its text written at the end of this
    // statement, before the label looks for the file.
    std::ofstream(dir / "nopage.fnt")
        << "common lineHeight=16 base=13 scaleW=64 scaleH=32 pages=1\n"
           "page id=0 file=\"gone.png\"\n";
    // Replaces the whole list, so kFonts is named again beside the temporary directory.
    FileUtils::getInstance().setSearchPaths({kFonts, dir.string()});
    // Two ways to end without a font: the description itself is absent, or it is found but names a
    // picture that is not. The second is noticed when the font loads, even though pictures are
    // otherwise read later.
    struct Case {
        const char* file;
        const char* expected;
    } cases[] = {{"nofont.fnt", "nofont.fnt: not found"},
                 {"nopage.fnt", "nopage.fnt:2: page 0: picture 'gone.png' not found"}};
    for (const Case& c : cases) {
        LogCapture log;
        auto label = LabelBMFont::create("AB", c.file);
        // A missing font costs the text, not the label: callers get an object with no letters,
        // zero size and no quads, so they need no null check.
        ASSERT_TRUE(label) << "a label even without its font";
        EXPECT_EQ(label->getConfiguration(), nullptr);
        EXPECT_TRUE(label->getLetters().empty());
        EXPECT_EQ(label->getContentSize(), Size(0, 0));
        EXPECT_EQ(drawn(*label).quadCount(), 0u);
        EXPECT_NE(log.all().find(c.expected), std::string::npos) << log.all();
        label->setString("BA");  // still harmless
    }
}

namespace {
// The page pictures read while alive, by the name the texture cache gives them.
struct PageReads {
    // The list is static because the hook's lambda captures nothing and can't reach an object. It
    // therefore outlives the guard, and the constructor must clear what an earlier one left.
    static std::vector<std::string>& names() {
        static std::vector<std::string> n;
        return n;
    }
    PageReads() {
        names().clear();
        TextureCache::setFileReadHook(
            [](const Texture& t) { names().push_back(fs::path(t.getName()).filename().string()); });
    }
    ~PageReads() { TextureCache::setFileReadHook(nullptr); }
};
}  // namespace

TEST_F(LabelsTest, APageIsReadWhenAGlyphOnItIsFirstLaidOut) {
    PageReads reads;
    auto cfg = BMFontConfiguration::create("tiny.fnt");
    ASSERT_TRUE(cfg);
    // Creating the font finds its pictures but doesn't read them; that waits for a label that
    // needs a glyph.
    EXPECT_TRUE(reads.names().empty()) << "no page read with the font";

    // Needs 18 points (5 + 5 + 3 for the space + 5) but has 12, so it goes through wrapping. The
    // space yields no letter, leaving 3 letters from 4 characters, all on page 0.
    auto latin = LabelBMFont::create("AB V", "tiny.fnt", 12);
    EXPECT_EQ(reads.names(), std::vector<std::string>{"tiny.png"});
    ASSERT_EQ(latin->getLetters().size(), 3u);
    EXPECT_EQ(drawn(*latin).quadCount(), 3u);

    latin->setString("A\xe4\xb8\xad");  // 中 lies on page 1
    auto again = LabelBMFont::create("\xe4\xb8\xad", "tiny.fnt");
    // Vector equality checks order and count together, so a second read of either page by the
    // other label would show up as an extra entry.
    EXPECT_EQ(reads.names(), (std::vector<std::string>{"tiny.png", "tiny_cjk.png"}))
        << "each page once, whichever label needs it";
    EXPECT_EQ(latin->getLetters()[1].texture, cfg->getPage(1));
    EXPECT_EQ(drawn(*again).quadCount(), 1u);
}

TEST_F(LabelsTest, ABrokenPageIsReportedWhenNeededAndItsGlyphsAreNotDrawn) {
    const brisk::testing::TempDir dir("brisk-fonts-");
    // A real picture under another name gives page 0 valid pixels, while page 1 is a file that
    // exists but can't be decoded. It passes the existence check at load and fails only when read.
    fs::copy_file(kFonts + "tiny.png", dir / "ok.png");
    std::ofstream(dir / "broken.png") << "not a picture";
    std::ofstream(dir / "half.fnt")
        << "common lineHeight=16 base=13 scaleW=64 scaleH=32 pages=2\n"
           "page id=0 file=\"ok.png\"\n"
           "page id=1 file=\"broken.png\"\n"
           "char id=65 x=0 y=0 width=8 height=12 xoffset=0 yoffset=2 xadvance=10 page=0\n"
           "char id=66 x=0 y=0 width=8 height=12 xoffset=0 yoffset=2 xadvance=10 page=1\n";
    FileUtils::getInstance().setSearchPaths({dir.string()});
    LogCapture log;
    auto fine = LabelBMFont::create("AA", "half.fnt");
    ASSERT_NE(fine->getConfiguration(), nullptr);
    EXPECT_EQ(drawn(*fine).quadCount(), 2u);
    // Both letters lie on page 0, so the broken picture has not been touched and nothing may be
    // logged about it.
    EXPECT_EQ(log.all().find("broken.png"), std::string::npos) << "page 1 is not needed yet";

    // Two labels need the broken page, in different letter orders, to show that the failure is
    // remembered and not reported by each label.
    auto mixed = LabelBMFont::create("AB", "half.fnt");
    auto more = LabelBMFont::create("BA", "half.fnt");
    const std::string expected = "half.fnt:3: page 1: picture 'broken.png' cannot be read";
    const std::string all = log.all();
    const size_t at = all.find(expected);
    EXPECT_NE(at, std::string::npos) << all;
    EXPECT_EQ(all.find(expected, at + 1), std::string::npos) << "told once:\n" << all;
    // Each advance is 10 pixels, or 5 points, so two letters take 10 points although only one is
    // drawn. Keeping the room stops the rest of the line from shifting when a page is broken.
    EXPECT_EQ(mixed->getContentSize(), Size(10, 8)) << "the glyph still takes its room";
    EXPECT_EQ(drawn(*mixed).quadCount(), 1u);
    EXPECT_EQ(drawn(*more).quadCount(), 1u);
}

// --- layout ---
// The fixture at scale 2: A, B, V advance 5 points and are 4 x 6 points, one point below the line
// top; a line is 8 points; A then V kerns by -2.

TEST_F(LabelsTest, MultiLineLayoutAndAlignment) {
    struct Case {
        TextHAlignment align;
        float secondLineX;
    } cases[] = {
        {TextHAlignment::Left, 0}, {TextHAlignment::Center, 2.5f}, {TextHAlignment::Right, 5}};
    for (const Case& c : cases) {
        auto label = LabelBMFont::create("AB\nV", "tiny.fnt", 0, c.align);
        EXPECT_EQ(label->getContentSize(), Size(10, 16));
        EXPECT_EQ(label->getLineCount(), 2);
        const auto& letters = label->getLetters();
        ASSERT_EQ(letters.size(), 3u);
        // The origin is the label's lower-left corner, with y going up. The first line's top is at
        // 16; one point down and 6 points of glyph give 16 - 1 - 6 = 9. The second line starts at
        // 8, which gives 1.
        expectRect(letters[0].rect, 0, 9, 4, 6);
        expectRect(letters[1].rect, 5.5f, 9, 4, 6);  // B has a one-pixel x offset
        EXPECT_EQ(letters[2].code, U'V');
        // The widest line is 10 points and this one 5, so the spare 5 go fully to the right (Left:
        // 0), half to each side (Center: 2.5) or fully to the left (Right: 5).
        expectRect(letters[2].rect, c.secondLineX, 1, 4, 6);
    }
}

TEST_F(LabelsTest, KerningMovesTheSecondGlyph) {
    auto label = LabelBMFont::create("AVA", "tiny.fnt");
    ASSERT_EQ(label->getLetters().size(), 3u);
    // A advances 5 and the pair pulls back 2, so V starts at 3. V advances 5 with no pair after
    // it, so the last A starts at 8 and the text ends at 13.
    EXPECT_FLOAT_EQ(label->getLetters()[1].rect.minX(), 3);
    EXPECT_FLOAT_EQ(label->getLetters()[2].rect.minX(), 8) << "V then A has no pair";
    EXPECT_FLOAT_EQ(label->getContentSize().width, 13);
}

TEST_F(LabelsTest, OneLineIsLaidOutAsTheGeneralLayoutDoes) {
    // A single line without a width takes a shorter way: its width must be what the general
    // layout measures (it does when a line break follows) and its letters where the general
    // layout puts them (it does when the line may wrap but never needs to). The 'x' has no
    // glyph, so the kerning of its neighbours differs between measuring and placing.
    for (const char* text : {"AVA", "AV xA BV\xe4\xb8\xad", "AxV", " AB "}) {
        SCOPED_TRACE(text);
        auto single = LabelBMFont::create(text, "tiny.fnt");
        auto broken = LabelBMFont::create(std::string(text) + "\n", "tiny.fnt");
        // 1000 points is far more than these texts need, so wrapping is switched on without ever
        // breaking a line.
        auto wide = LabelBMFont::create(text, "tiny.fnt", 1000);
        EXPECT_EQ(single->getLineCount(), 1);
        // Width is compared with broken and height with wide, because each reference differs in
        // the other measure: wide takes the width it was given, and broken has a line break after
        // the text.
        EXPECT_EQ(single->getContentSize().width, broken->getContentSize().width);
        EXPECT_EQ(single->getContentSize().height, wide->getContentSize().height);
        {
            const auto& a = single->getLetters();
            const auto& b = wide->getLetters();
            ASSERT_EQ(a.size(), b.size());
            // Compared with EXPECT_EQ, not the tolerant float check: the short way must give
            // exactly the values of the general one.
            for (size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(a[i].code, b[i].code);
                EXPECT_EQ(a[i].line, b[i].line);
                EXPECT_EQ(a[i].texture, b[i].texture);
                EXPECT_EQ(a[i].rect, b[i].rect);
                EXPECT_EQ(a[i].u0, b[i].u0);
                EXPECT_EQ(a[i].v0, b[i].v0);
                EXPECT_EQ(a[i].u1, b[i].u1);
                EXPECT_EQ(a[i].v1, b[i].v1);
            }
        }
    }
}

TEST_F(LabelsTest, WidthWrapsBetweenWordsAndAligns) {
    auto label = LabelBMFont::create("AB BA B", "tiny.fnt", 14, TextHAlignment::Center);
    // Words are added while they fit: "AB" is 10, and with the space (3) and "BA" (10) it would be
    // 23. "BA B" is 18, also over 14, so each word gets its own line.
    EXPECT_EQ(label->getLineCount(), 3) << "\"AB BA\" is 23 points";
    // With a width given, the label is that wide even though its longest line is 10; three lines
    // of 8 points make the height.
    EXPECT_EQ(label->getContentSize(), Size(14, 24));
    const auto& l = label->getLetters();
    ASSERT_EQ(l.size(), 5u);
    EXPECT_FLOAT_EQ(l[0].rect.minX(), 2);  // (14 - 10) / 2
    EXPECT_EQ(l[2].line, 1);
    EXPECT_FLOAT_EQ(l[2].rect.minX(), 2.5f);  // B again, the space dropped at the wrap
    EXPECT_EQ(l[4].line, 2);
    EXPECT_FLOAT_EQ(l[4].rect.minX(), 5.0f);  // (14 - 5) / 2 + 0.5
}

TEST_F(LabelsTest, Utf8TextUsesTheGlyphsOfEachPage) {
    auto label = LabelBMFont::create("A中", "tiny.fnt");
    const auto& l = label->getLetters();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[1].code, U'中');
    EXPECT_EQ(l[1].texture, label->getConfiguration()->getPage(1));
    // The glyph starts after A's advance of 5 and is 16 x 16 pixels, half of its 32-pixel page
    // each way. Its advance of 18 pixels adds 9 points, so the content is 5 + 9 = 14 wide.
    expectRect(l[1].rect, 5, 0, 8, 8);
    EXPECT_FLOAT_EQ(l[1].u1, 0.5f);
    EXPECT_FLOAT_EQ(l[1].v1, 0.5f);
    EXPECT_EQ(label->getContentSize(), Size(14, 8));
    label->setString("B");
    EXPECT_EQ(label->getString(), "B");
    EXPECT_EQ(label->getContentSize(), Size(5, 8));
}

TEST_F(LabelsTest, DrawsColouredQuadsAroundTheCentreAnchor) {
    auto label = LabelBMFont::create("AV", "tiny.fnt");  // 8 x 8 points
    label->setPosition(100, 50);
    label->setColor(Color3B{255, 0, 0});
    label->setOpacity(128);
    DrawList list = drawn(*label);
    ASSERT_EQ(list.quadCount(), 2u);
    const Quad& a = list.quads()[0];
    // Anchor (0.5, 0.5): the label's lower-left corner is at (96, 46).
    EXPECT_FLOAT_EQ(a.v[0].x, 96);
    // Corners run lower left, lower right, upper left, upper right. A starts one point above the
    // label's bottom edge at 46, so it spans 47 to 53.
    EXPECT_FLOAT_EQ(a.v[0].y, 47);
    EXPECT_FLOAT_EQ(a.v[3].x, 100);
    EXPECT_FLOAT_EQ(a.v[3].y, 53);
    // Colour and opacity are carried by the vertices, so changing them needs no new texture.
    EXPECT_EQ(a.v[0].color, Color4B(255, 0, 0, 128));
    // A's cell is pixels 0..8 x 0..12 of the 64 x 32 page; the top corners show its top row.
    EXPECT_FLOAT_EQ(a.v[2].u, 0);
    EXPECT_FLOAT_EQ(a.v[2].v, 0);
    EXPECT_FLOAT_EQ(a.v[1].u, 8.0f / 64);
    EXPECT_FLOAT_EQ(a.v[1].v, 12.0f / 32);
    // V's cell ends at pixel 24 of the 64-pixel page.
    EXPECT_FLOAT_EQ(list.quads()[1].v[1].u, 24.0f / 64);
}

// --- character map ---
// digits.png: 40 x 40 pixels, cells of 10 x 20 pixels (5 x 10 points) holding '0'..'7' in two rows.

TEST_F(LabelsTest, AtlasPicksCellsRowByRow) {
    auto label = LabelAtlas::create("12", "digits.png", 5, 10, '0');
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getContentSize(), Size(10, 10));
    struct Case {
        char32_t c;
        bool found;
        float x, y;
    } cases[] = {{U'0', true, 0, 0},   {U'3', true, 30, 0}, {U'4', true, 0, 20},
                 {U'7', true, 30, 20}, {U'8', false, 0, 0}, {U'/', false, 0, 0}};
    for (const Case& c : cases) {
        Rect r;
        ASSERT_EQ(label->cellFor(c.c, r), c.found) << char(c.c);
        if (c.found) expectRect(r, c.x, c.y, 10, 20);
    }
    label->setString("4x5");
    EXPECT_EQ(label->getContentSize(), Size(15, 10)) << "an unknown character keeps its cell";
    DrawList list = drawn(*label);
    // The 'x' gets no quad but keeps its 5 points, so '5' is the second quad and still starts at
    // 10.
    ASSERT_EQ(list.quadCount(), 2u);
    const Quad& five = list.quads()[1];
    EXPECT_FLOAT_EQ(five.v[0].x, 10);
    // '5' is index 5: column 1, row 1, pixels 10..20 by 20..40 of 40. That gives u from 0.25 to
    // 0.5 and v from 0.5 to 1, with the lower corner at v = 1 since v grows downwards.
    EXPECT_FLOAT_EQ(five.v[0].u, 0.25f);
    EXPECT_FLOAT_EQ(five.v[0].v, 1.0f);
    EXPECT_FLOAT_EQ(five.v[3].u, 0.5f);
    EXPECT_FLOAT_EQ(five.v[3].v, 0.5f);
}

TEST_F(LabelsTest, AtlasTextureCanBeSwapped) {
    auto label = LabelAtlas::create("0", "digits.png", 5, 10, '0');
    ASSERT_TRUE(label);
    // Same pixel size and scale as digits.png, so the cell grid still fits after the swap.
    auto other =
        Texture::createWithPixels(40, 40, std::vector<uint8_t>(40 * 40 * 4, 255), 2.0f, "other");
    label->setTexture(other);
    EXPECT_EQ(textureOf(drawn(*label), 0), other.get());
    EXPECT_TRUE(label->setTexture("digits.png"));
    EXPECT_EQ(label->getTexture()->getName(), "digits.png");
    LogCapture log;
    // A failed load returns false and leaves the old texture in place, so the label can still be
    // drawn.
    EXPECT_FALSE(label->setTexture("nothing.png"));
    EXPECT_EQ(label->getTexture()->getName(), "digits.png");
    // Unlike a bitmap-font label, a character map without its picture isn't created at all;
    // callers must check for null.
    EXPECT_FALSE(LabelAtlas::create("1", "nothing.png", 5, 10, '0'));
}

// --- shared text helpers ---

TEST(TextLayout, Utf8DecodingMarksBrokenBytes) {
    // The literal is split because a hex escape takes every hex digit that follows: joined, the b
    // would become part of \xAD.
    EXPECT_EQ(decodeUtf8("a\xE4\xB8\xAD"
                         "b"),
              (std::vector<char32_t>{U'a', U'中', U'b'}));
    EXPECT_EQ(decodeUtf8("\xF0\x9F\x98\x80"), (std::vector<char32_t>{0x1F600}));
    // Each byte of an incomplete sequence gives its own U+FFFD, so two left-over bytes make two
    // marks. After a bad byte, decoding goes on with the next one, as the case below shows.
    EXPECT_EQ(decodeUtf8("x\xE4\xB8"), (std::vector<char32_t>{U'x', 0xFFFD, 0xFFFD}))
        << "cut short";
    EXPECT_EQ(decodeUtf8("\xFFy"), (std::vector<char32_t>{0xFFFD, U'y'}));
}

TEST(TextLayout, BreaksLines) {
    // Every character is one unit wide whatever the arguments, so a width in the table is simply a
    // number of characters.
    AdvanceFn unit = [](char32_t, char32_t) { return 1.0f; };
    struct Case {
        std::u32string text;
        // Zero means no limit: only line breaks in the text split it, and an empty line between
        // two breaks is kept.
        float width;
        std::vector<std::u32string> lines;
    } cases[] = {
        {U"ab cd", 0, {U"ab cd"}},
        {U"ab\n\ncd", 0, {U"ab", U"", U"cd"}},
        {U"ab cd ef", 5, {U"ab cd", U"ef"}},
        {U"abcdefg", 3, {U"abc", U"def", U"g"}},
        {U"中文字体好", 2, {U"中文", U"字体", U"好"}},
        {U"ab中文", 3, {U"ab中", U"文"}},
        {U"ab   cd", 3, {U"ab", U"cd"}},
    };
    for (const Case& c : cases) {
        std::vector<char32_t> text(c.text.begin(), c.text.end());
        // A line may be exactly as wide as the limit ("ab cd" in 5). Spaces at a wrap are dropped,
        // a word too long for a line is cut, and ideographs may be split from whatever precedes
        // them, so "ab中文" in 3 gives "ab中" and "文".
        EXPECT_EQ(breakLines(text, c.width, unit), c.lines) << "width " << c.width;
    }
}

// --- system-font labels (the bundled faces, or the system's copies when no asset tree is set) ---

namespace {

// Ink of a rendered label: alpha above a quarter, counted, and its bounding box in pixels.
struct Ink {
    // The extremes start reversed, so the first inked pixel sets all four. With no ink, maxX stays
    // below minX and count is 0.
    int count = 0, minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    std::vector<int> rowsWithInk;
};
Ink inkOf(const Texture* t) {
    Ink ink;
    if (!t) return ink;
    for (int y = 0; y < t->pixelsHigh(); ++y) {
        bool row = false;
        for (int x = 0; x < t->pixelsWide(); ++x) {
            // Four bytes a pixel with alpha last. The threshold leaves out the faint edges of
            // smoothed glyphs, which would blur the bounds and could join neighbouring lines.
            if (t->pixels()[(size_t(y) * t->pixelsWide() + x) * 4 + 3] <= 64) continue;
            ++ink.count;
            row = true;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
        }
        if (row) ink.rowsWithInk.push_back(y);
    }
    return ink;
}
// Separate bands of inked rows (one per line of text).
int bands(const Ink& ink) {
    int n = 0;
    for (size_t i = 0; i < ink.rowsWithInk.size(); ++i)
        if (i == 0 || ink.rowsWithInk[i] > ink.rowsWithInk[i - 1] + 1) ++n;
    return n;
}

}  // namespace

TEST_F(LabelsTest, TtfRendersLatinAndChineseAtTwiceTheSize) {
    auto latin = FontFace::latin();
    auto cjk = FontFace::cjk();
    ASSERT_TRUE(latin && cjk) << "fonts-dejavu-core and fonts-wqy-microhei";
    EXPECT_EQ(FontFace::latin(), latin) << "one load per file";
    // The Latin face must lack this character, or the Chinese label further down would not show
    // that the other face steps in.
    ASSERT_FALSE(latin->hasGlyph(U'中'));
    ASSERT_TRUE(cjk->hasGlyph(U'中'));

    // An empty or unknown font name must still give visible text of normal size, so all four names
    // face the same checks.
    for (const char* font : {"Arial", "Helvetica", "", "NoSuchFont"}) {
        auto label = LabelTTF::create("Hello", font, 14);
        ASSERT_NE(label->getTexture(), nullptr) << font;
        EXPECT_EQ(label->getTexture()->getScale(), 2.0f);
        Size s = label->getContentSize();
        EXPECT_EQ(s.width * 2, float(label->getTexture()->pixelsWide()));
        EXPECT_GT(s.width, 25);
        EXPECT_LT(s.width, 50);
        EXPECT_NEAR(s.height, 14 * 1.16, 2) << "DejaVu's ascent to descent is 1.16 em";
        EXPECT_GT(inkOf(label->getTexture()).count, 200) << font;
    }

    // A name the file-name lookup maps to a font file gets that face.
    FileUtils::getInstance().setFilenameLookupDictionary(
        {{"Fancy", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"}});
    EXPECT_EQ(FontFace::forName("Fancy"), cjk);
    EXPECT_EQ(FontFace::forName("Arial"), latin);
    // TearDown doesn't reset this dictionary, so the mapping has to be undone here.
    FileUtils::getInstance().setFilenameLookupDictionary({});

    // Ideographs come from the CJK face: one em each, not the Latin face's missing-glyph box.
    auto zh = LabelTTF::create("中文中文", "Arial", 14);
    ASSERT_NE(zh->getTexture(), nullptr);
    // Four ideographs of one em at size 14 make 56 points, or 112 pixels, which is why the ink
    // must span more than 100.
    EXPECT_NEAR(zh->getContentSize().width, 4 * 14, 1);
    Ink ink = inkOf(zh->getTexture());
    EXPECT_GT(ink.count, 400);
    EXPECT_GT(ink.maxX - ink.minX, 100) << "ink across the four characters";
}

TEST_F(LabelsTest, TtfWrapsWithinTheWidthAndBreaksLines) {
    auto one = LabelTTF::create("tap to continue", "Arial", 14);
    auto word = LabelTTF::create("continue", "Arial", 14);
    // The longest word has to fit in 70 points; otherwise it would be cut and the count of two
    // lines would mean something else.
    ASSERT_LT(word->getContentSize().width, 70);
    EXPECT_EQ(one->getLineCount(), 1);
    // A height of 0 leaves the height to the text, while the given width is kept exactly, whatever
    // the lines need.
    auto wrapped = LabelTTF::create("tap to continue", "Arial", 14, Size(70, 0));
    EXPECT_EQ(wrapped->getLineCount(), 2);
    EXPECT_FLOAT_EQ(wrapped->getContentSize().width, 70);
    EXPECT_NEAR(wrapped->getContentSize().height, 2 * one->getContentSize().height, 1);
    EXPECT_EQ(bands(inkOf(wrapped->getTexture())), 2);

    auto zh = LabelTTF::create("点击屏幕继续游戏", "Arial", 14, Size(60, 0));
    // Four take 56 points and a fifth would need 70, so the eight characters fall into two lines.
    EXPECT_EQ(zh->getLineCount(), 2) << "four ideographs of 14 points fit in 60";
    auto lines = LabelTTF::create("a\nb\nc", "Helvetica", 14);
    EXPECT_EQ(lines->getLineCount(), 3);
    EXPECT_EQ(bands(inkOf(lines->getTexture())), 3);
}

TEST_F(LabelsTest, TtfAlignsWithinItsDimensions) {
    const Size box(100, 60);  // 200 x 120 pixels
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        int minX, maxX;  // where the ink's left edge must fall
        int minY, maxY;  // and its top edge
    } cases[] = {
        {TextHAlignment::Left, TextVAlignment::Top, 0, 4, 0, 12},
        {TextHAlignment::Center, TextVAlignment::Center, 70, 90, 40, 60},
        {TextHAlignment::Right, TextVAlignment::Bottom, 140, 175, 80, 110},
    };
    for (const Case& c : cases) {
        auto label = LabelTTF::create("Hi!", "Arial", 14, box, c.h, c.v);
        EXPECT_EQ(label->getContentSize(), box);
        ASSERT_EQ(label->getTexture()->pixelsWide(), 200);
        // Ranges are in pixels from the top left, as the texture stores its rows from the top.
        // They are loose because the exact edges depend on the font's shapes.
        Ink ink = inkOf(label->getTexture());
        EXPECT_GE(ink.minX, c.minX);
        EXPECT_LE(ink.minX, c.maxX);
        EXPECT_GE(ink.minY, c.minY);
        EXPECT_LE(ink.minY, c.maxY);
    }
}

TEST_F(LabelsTest, TtfChangesRenderAgainAndColourGoesToTheVertices) {
    auto label = LabelTTF::create("1", "Arial", 10);
    float narrow = label->getContentSize().width;
    // Kept as a plain pointer for the identity check below; the label holds the texture. The
    // version is saved as well, since an unchanged pointer alone wouldn't show that the pixels
    // were drawn again.
    Texture* tex = label->getTexture();
    unsigned version = tex->version();
    label->setString("1000");
    EXPECT_GT(label->getContentSize().width, 3 * narrow);
    EXPECT_EQ(label->getTexture(), tex) << "the texture is updated in place";
    EXPECT_GT(tex->version(), version);
    float small = label->getContentSize().height;
    label->setFontSize(20);
    EXPECT_NEAR(label->getContentSize().height, 2 * small, 1);
    label->setDimensions(Size(30, 40));
    EXPECT_EQ(label->getContentSize(), Size(30, 40));

    label->setColor(Color3B::BLACK);
    label->setOpacity(200);
    label->setPosition(160, 100);
    DrawList list = drawn(*label);
    ASSERT_EQ(list.quadCount(), 1u);
    const Quad& q = list.quads()[0];
    EXPECT_EQ(q.v[0].color, Color4B(0, 0, 0, 200));
    // The 30 x 40 box is centred on (160, 100), so its left edge is at 160 - 15 = 145 and its top
    // at 100 + 20 = 120.
    EXPECT_FLOAT_EQ(q.v[0].x, 145);
    EXPECT_FLOAT_EQ(q.v[3].y, 120);
    EXPECT_EQ(textureOf(list, 0), label->getTexture());

    // Empty text drops the texture altogether, so callers of getTexture must expect null.
    label->setString("");
    EXPECT_EQ(label->getTexture(), nullptr);
    EXPECT_EQ(drawn(*label).quadCount(), 0u);
}

// A size from code beyond any texture is taken as the largest one; nothing overflows.
TEST_F(LabelsTest, TtfHugeOrNonFiniteSizesStayBounded) {
    // 2147483647.0f rounds up to 2^31, one more than a 32-bit int can hold, so converting it
    // before limiting it would overflow.
    const float sizes[] = {100000.0f, 2147483647.0f, std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
    for (float size : sizes) {
        auto label = LabelTTF::create("W", "Arial", 10);
        label->setFontSize(size);
        // These comparisons also cover NaN, because NaN <= x is false: a size that stayed NaN
        // would fail here.
        EXPECT_LE(label->getFontSize(), LabelTTF::kMaxFontSize) << size;
        EXPECT_LE(label->getContentSize().height, 4096) << size;
    }
}

// A text no screen has (a megabyte from a broken strings file) is cut to what a label shows, at
// a character's start, with one warning; a text within the bound is kept whole.
TEST_F(LabelsTest, TextsPastTheBoundAreCutWithAWarning) {
    std::string huge;
    while (huge.size() < (1u << 20)) huge += "中";  // 3 bytes: the bound falls inside one
    std::string longest(kMaxLabelTextBytes, 'A');
    LogCapture log;
    auto ttf = LabelTTF::create("", "Arial", 12, Size(200, 0));
    ttf->setString(huge);
    auto bm = LabelBMFont::create(huge, "tiny.fnt");
    ASSERT_TRUE(bm);
    for (const std::string& kept : {ttf->getString(), bm->getString()}) {
        // The bound is 4096 bytes, and 1365 characters of 3 bytes fill 4095. The next one would be
        // split after its first byte, so it is left out whole.
        EXPECT_EQ(kept.size(), kMaxLabelTextBytes - 1);
        EXPECT_EQ(huge.compare(0, kept.size(), kept), 0);
    }
    // One warning for each of the two labels. The count must stay at 2 after the next text, which
    // is exactly as long as the bound and so is not cut.
    EXPECT_EQ(log.lines.size(), 2u) << log.all();
    bm->setString(longest);
    EXPECT_EQ(bm->getString(), longest);
    EXPECT_EQ(log.lines.size(), 2u) << log.all();
    EXPECT_NE(log.lines[0].find("bytes cut to 4095"), std::string::npos);
}
