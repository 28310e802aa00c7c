// The built runtime tree against the manifest: every asset the game names is there, frames
// sit inside their sheet's picture, fonts carry every character their texts need.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "manifest.h"
#include "text.h"

namespace fs = std::filesystem;
using assetgen::ManifestEntry;

namespace {

// Returns the file's bytes unchanged, in binary mode so that sizes and offsets hold. A file that
// can't be opened gives an empty string, which callers then see as a missing header, texture or
// character list.
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Reads the size from the header alone, without decoding the picture. An eight-byte signature, a
// four-byte chunk length and the four letters IHDR come first, so the width starts at byte 16 and
// the height at byte 20, and 24 bytes are the least that hold both. On false, w and h are left as
// they were.
bool pngSize(const fs::path& p, int* w, int* h) {
    std::string s = slurp(p);
    if (s.size() < 24 || s.compare(1, 3, "PNG") != 0) return false;
    // PNG stores its numbers with the high byte first: 00 00 01 68 reads as 256 + 104 = 360. The
    // casts to unsigned char keep a byte of 0x80 or more from being sign-extended and spoiling the
    // sum.
    auto be = [&](size_t o) {
        return (static_cast<uint32_t>(static_cast<unsigned char>(s[o])) << 24) |
               (static_cast<unsigned char>(s[o + 1]) << 16) |
               (static_cast<unsigned char>(s[o + 2]) << 8) | static_cast<unsigned char>(s[o + 3]);
    };
    *w = static_cast<int>(be(16));
    *h = static_cast<int>(be(20));
    return true;
}

// A frame's corner and size in sheet pixels. sheetFrames fills it by position, so the order of the
// fields must stay x, y, w, h.
struct Rect {
    int x, y, w, h;
};

// Frames of one of our sheets, and the texture it names.
std::map<std::string, Rect> sheetFrames(const std::string& xml, std::string* texture) {
    // The patterns match the exact layout of these sheets: x, y, width and height must follow the
    // opening dict in that order. A frame written otherwise is not picked up, and shows later as
    // missing from its sheet.
    std::smatch m;
    static const std::regex tex("<key>texture</key>\\s*<string>([^<]+)</string>");
    // Without a texture key the caller's string stays untouched, so callers pass an empty one and
    // test it afterwards.
    if (std::regex_search(xml, m, tex)) *texture = m[1];
    std::map<std::string, Rect> out;
    static const std::regex frame(
        "<key>([^<]+)</key>\\s*<dict>\\s*<key>x</key>\\s*<integer>(\\d+)</integer>\\s*<key>y</"
        "key>\\s*<integer>(\\d+)</"
        "integer>\\s*<key>width</key>\\s*<integer>(\\d+)</integer>\\s*<key>height</"
        "key>\\s*<integer>(\\d+)</integer>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), frame);
         it != std::sregex_iterator(); ++it)
        out[(*it)[1]] = {std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4]),
                         std::stoi((*it)[5])};
    return out;
}

// Parses lines of the form "key" = "value"; into a map and appends each line it can't read to
// badLines, with its number, instead of stopping. The caller decides what to do with those. Values
// are kept as written in the file, with their escapes not interpreted.
std::map<std::string, std::string> readStrings(const fs::path& p,
                                               std::vector<std::string>* badLines) {
    std::map<std::string, std::string> out;
    std::string all = slurp(p);
    // The key may hold neither a quote nor an equals sign. The value runs greedily to the last
    // quote before the closing semicolon, so quotes inside a text are allowed.
    static const std::regex entry("^\"([^\"=]+)\" = \"(.*)\";$");
    size_t start = 0;
    int n = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        // A last line without a newline is still read: end becomes the size, start moves past it
        // and the loop ends.
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(start, end - start);
        start = end + 1;
        // Counted before the skips below, so that reported numbers match the file's own lines.
        ++n;
        // The test is made line by line, with no memory of an open comment, so a comment has to
        // fit on one line. The second line of a longer one would be read as an entry and reported.
        if (line.find("/*") != std::string::npos || line.find("////") != std::string::npos)
            continue;
        // Empty lines pass silently; other text without an equals sign is reported.
        if (line.find('=') == std::string::npos) {
            if (!line.empty()) badLines->push_back(std::to_string(n) + ": " + line);
            continue;
        }
        std::smatch m;
        if (!std::regex_match(line, m, entry)) {
            badLines->push_back(std::to_string(n) + ": " + line);
            continue;
        }
        if (out.count(m[1]))
            badLines->push_back(std::to_string(n) + ": repeated key " + std::string(m[1]));
        // A repeated key is reported, and its last value is the one kept.
        out[m[1]] = m[2];
    }
    return out;
}

// Collects the character codes listed in a text-format font description. The space after the
// number in the pattern makes sure the whole id is taken, and the anchor leaves out lines such as
// the one giving the count of characters. A missing file gives an empty set.
std::set<uint32_t> fontChars(const fs::path& fnt) {
    std::set<uint32_t> out;
    std::ifstream f(fnt);
    std::string line;
    static const std::regex id("^char id=(\\d+) ");
    std::smatch m;
    while (std::getline(f, line))
        if (std::regex_search(line, m, id)) out.insert(static_cast<uint32_t>(std::stoul(m[1])));
    return out;
}

// Reduces a format text to the characters that follow its percent signs, so two translations can
// be compared by the arguments they take. "Level %d of %s" gives "ds". The increment inside the
// loop consumes both characters, so "50%% of %d" gives "%d" and the second percent sign doesn't
// start a placeholder of its own. A lone percent sign at the end is ignored.
std::string placeholders(const std::string& v) {
    std::string out;
    for (size_t i = 0; i + 1 < v.size(); ++i)
        if (v[i] == '%') out += v[++i];
    return out;
}

class RuntimeTree : public ::testing::Test {
protected:
    // GoogleTest runs this once before the first test of the suite, so the manifest is parsed a
    // single time. The tests share entries_ and only read it, which keeps them independent of
    // their order.
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(assetgen::readManifest(ASSETGEN_MANIFEST, &entries_, &error)) << error;
    }
    static fs::path root() { return BRISK_RUNTIME_DIR; }
    static std::vector<ManifestEntry> entries_;
};
std::vector<ManifestEntry> RuntimeTree::entries_;

TEST_F(RuntimeTree, EveryManifestEntryIsBuilt) {
    for (const auto& e : entries_) {
        // A frame has no file of its own; it lives inside a sheet and is checked by the next test.
        if (e.kind == "frame") continue;
        fs::path p = root() / e.name;
        EXPECT_TRUE(fs::is_regular_file(p))
            << e.kind << " " << e.name << " (manifest line " << e.line << ")";
        // The expectation above doesn't stop the test, and file_size throws for a path that
        // doesn't exist, so a missing file is left here and the loop goes on to report the others.
        if (!fs::is_regular_file(p)) continue;
        EXPECT_GT(fs::file_size(p), 0u) << e.name;
        // Four bytes are enough to tell the formats apart. A file shorter than that gives a
        // shorter string, not an error.
        std::string head = slurp(p).substr(0, 4);
        if (e.kind == "sound" && p.extension() == ".wav") {
            EXPECT_EQ(head, "RIFF") << e.name;
        }
        if (p.extension() == ".mp3") {
            // This one is fatal because the next line indexes into head.
            ASSERT_GE(head.size(), 2u);
            EXPECT_EQ(static_cast<unsigned char>(head[0]), 0xff) << e.name;  // an MPEG frame first
        }
        if (p.extension() == ".png") {
            int w = 0, h = 0;
            EXPECT_TRUE(pngSize(p, &w, &h)) << e.name;
        }
    }
}

// Works in three passes. The first reads the declared sheets and checks their rectangles, the
// second looks up the manifest's frames in them, and the third looks for names used twice. The
// later passes depend on the map the first one fills.
TEST_F(RuntimeTree, EveryFrameIsInItsSheetAndInsideItsPicture) {
    std::map<std::string, std::map<std::string, Rect>> sheets;
    for (const auto& e : entries_) {
        if (e.kind != "sheet") continue;
        std::string texture;
        auto frames = sheetFrames(slurp(root() / e.name), &texture);
        ASSERT_FALSE(texture.empty()) << e.name;
        int w = 0, h = 0;
        // The texture name is taken relative to the sheet's own folder, not to the root of the
        // tree.
        ASSERT_TRUE(pngSize(root() / fs::path(e.name).parent_path() / texture, &w, &h)) << e.name;
        // The right and bottom edges are exclusive: in a picture 128 wide, a frame at x 100 with
        // width 28 ends at 128 and fits, while width 29 would not.
        for (const auto& [name, r] : frames)
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= w &&
                        r.y + r.h <= h)
                << e.name << ": " << name;
        sheets[e.name] = frames;
    }
    for (const auto& e : entries_) {
        if (e.kind != "frame") continue;
        // Checked before the lookup below, because operator[] would quietly add an empty sheet for
        // an unknown name.
        ASSERT_TRUE(sheets.count(e.sheet))
            << "frame " << e.name << " names the undeclared sheet " << e.sheet;
        EXPECT_TRUE(sheets[e.sheet].count(e.name)) << e.name << " missing from " << e.sheet;
    }
    // Sheets loaded together must not repeat a frame name; the per-language sheets stand in
    // for each other, so they are compared only with the shared ones.
    std::map<std::string, std::string> owner;
    for (const auto& [sheet, frames] : sheets) {
        if (sheet.find("Localized_zh") != std::string::npos) continue;
        for (const auto& [name, r] : frames) {
            // emplace doesn't replace an existing entry, so on a repeat the iterator still points
            // to the first sheet with that name and the message can show both.
            auto [it, fresh] = owner.emplace(name, sheet);
            EXPECT_TRUE(fresh) << name << " is in " << it->second << " and " << sheet;
        }
    }
}

// Unlike a sheet's texture, the picture named here is looked up from the root of the tree, not
// from the folder of the particle file.
TEST_F(RuntimeTree, ParticleTexturesExist) {
    static const std::regex tex("<key>textureFile</key>\\s*<string>([^<]+)</string>");
    for (const auto& e : entries_) {
        if (e.kind != "particle") continue;
        std::string xml = slurp(root() / e.name);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(xml, m, tex)) << e.name;
        EXPECT_TRUE(fs::is_regular_file(root() / std::string(m[1]))) << e.name << " -> " << m[1];
    }
}

TEST_F(RuntimeTree, FontPagesExistAndHoldTheirGlyphs) {
    // These patterns depend on the order of the fields in the text form of the font description.
    // In the character pattern, the dot doesn't match a line end, so the page number found belongs
    // to the same line as the rectangle.
    static const std::regex page("page id=(\\d+) file=\"([^\"]+)\"");
    static const std::regex common("scaleW=(\\d+) scaleH=(\\d+) pages=(\\d+)");
    static const std::regex chr(
        "char id=(\\d+) x=(\\d+) y=(\\d+) width=(\\d+) height=(\\d+).* page=(\\d+)");
    for (const auto& e : entries_) {
        if (e.kind != "font") continue;
        std::string fnt = slurp(root() / e.name);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(fnt, m, common)) << e.name;
        // The page count sizes the table below, so the ids read later must lie from 0 to pages -
        // 1. A page that is counted but has no line of its own keeps the size 0 x 0, and a glyph
        // of visible size placed on it then fails the bounds checks.
        const int commonW = std::stoi(m[1]), commonH = std::stoi(m[2]), pages = std::stoi(m[3]);
        // Each page may be smaller than the common size (the largest page's), never larger.
        std::vector<std::array<int, 2>> sizes(pages, {0, 0});
        for (auto it = std::sregex_iterator(fnt.begin(), fnt.end(), page);
             it != std::sregex_iterator(); ++it) {
            const int id = std::stoi((*it)[1]);
            // Fatal, since id is used as an index straight after.
            ASSERT_TRUE(id >= 0 && id < pages) << e.name;
            fs::path png = (root() / e.name).parent_path() / std::string((*it)[2]);
            ASSERT_TRUE(pngSize(png, &sizes[id][0], &sizes[id][1])) << png;
            EXPECT_LE(sizes[id][0], commonW) << png;
            EXPECT_LE(sizes[id][1], commonH) << png;
        }
        for (auto it = std::sregex_iterator(fnt.begin(), fnt.end(), chr);
             it != std::sregex_iterator(); ++it) {
            const int x = std::stoi((*it)[2]), y = std::stoi((*it)[3]), w = std::stoi((*it)[4]),
                      h = std::stoi((*it)[5]);
            const int id = std::stoi((*it)[6]);
            ASSERT_TRUE(id >= 0 && id < pages) << e.name << " char " << (*it)[1];
            // Compared with the glyph's own page, not the common size. With a common width of 512
            // and a page 256 wide, a glyph at x 240 with width 20 ends at 260 and fails, although
            // it is well within 512.
            EXPECT_LE(x + w, sizes[id][0]) << e.name << " char " << (*it)[1];
            EXPECT_LE(y + h, sizes[id][1]) << e.name << " char " << (*it)[1];
        }
        // The character literal converts to its code, 48, the same form in which the ids are
        // stored. A digit zero is asked of each font in the manifest, whatever texts it is used
        // for.
        EXPECT_TRUE(fontChars(root() / e.name).count('0')) << e.name;
    }
}

// Checks the form of both language files first, then that they match: the same keys on both sides,
// and the same placeholders in the same order for each key.
TEST(StringsFiles, WellFormedAndInStep) {
    std::vector<std::string> bad;
    auto en = readStrings(fs::path(ASSETGEN_STRINGS_DIR) / "Localized_en", &bad);
    auto zh = readStrings(fs::path(ASSETGEN_STRINGS_DIR) / "Localized_zh", &bad);
    // Reported one by one without ending the test, so a single run shows the malformed lines of
    // both files.
    for (const auto& b : bad) ADD_FAILURE() << "malformed line " << b;
    for (const char* f : {"Localized_en", "Localized_zh"}) {
        std::string all = slurp(fs::path(ASSETGEN_STRINGS_DIR) / f);
        // Fatal, because back() on an empty string is undefined.
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all.back(), '\n') << f << ": the reader drops the last byte";
        EXPECT_EQ(all.find('\r'), std::string::npos) << f;
    }
    for (const auto& [k, v] : en) {
        // Guards the zh[k] below, which would otherwise insert an empty text for the missing key
        // and also upset the reverse check at the end.
        ASSERT_TRUE(zh.count(k)) << k << " has no Chinese text";
        EXPECT_FALSE(v.empty()) << k;
        // The order counts, not just the set: arguments are passed by position, so "%d %s" against
        // "%s %d" compares "ds" with "sd" and fails.
        EXPECT_EQ(placeholders(v), placeholders(zh[k])) << k;
    }
    for (const auto& [k, v] : zh) EXPECT_TRUE(en.count(k)) << k << " has no English text";
}

// The list is kept by hand, so a new key used by the game has to be added here to be covered. Only
// the English file is read: the test above ties the Chinese keys to it. Malformed lines are
// collected in bad but left for that test to report.
TEST(StringsFiles, HoldEveryKeyTheGameAsksFor) {
    std::vector<std::string> bad;
    auto en = readStrings(fs::path(ASSETGEN_STRINGS_DIR) / "Localized_en", &bad);
    const char* keys[] = {"START",
                          "feedback",
                          "more",
                          "about_version",
                          "checkin_had",
                          "checkin_network_fail",
                          "checkin_success",
                          "code_get_fail",
                          "code_get_loading",
                          "code_input_hint",
                          "code_invalid",
                          "code_length_invalid",
                          "code_network_err",
                          "code_not_use_self",
                          "code_promote",
                          "code_success",
                          "game_continue",
                          "game_continue_coins",
                          "game_fail",
                          "game_fail_level",
                          "game_get_coins",
                          "game_score",
                          "game_sure_quit",
                          "game_ts_fruit",
                          "game_ts_ice",
                          "game_ts_score",
                          "game_ts_trans",
                          "game_unfinish",
                          "game_win_level",
                          "get_heart",
                          "guide_continue",
                          "heart_info",
                          "label_level",
                          "label_score",
                          "label_step",
                          "lb_label_notify",
                          "lb_settings",
                          "level_not_open",
                          "level_number",
                          "no_coins",
                          "share_content",
                          "target_bomb_complete",
                          "target_fruit_complete",
                          "target_ice_complete",
                          "target_score_complete",
                          "target_socre",
                          "target_trans_complete",
                          "target_unlock_complete",
                          "task_everyday",
                          "task_info",
                          "ts_level_complete",
                          "ts_level_fail",
                          "ts_no_swap_fruit",
                          "ts_splash_time"};
    for (const char* k : keys) EXPECT_TRUE(en.count(k)) << k;
    // One tip text per tip id of the tutorial table.
    for (int id : {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,  11,   12,   13,  14, 15,
                   16, 17, 18, 19, 20, 21, 22, 23, 24, 25,  26,   27,   28,  29, 30,
                   31, 32, 33, 34, 35, 36, 37, 38, 43, 200, 1001, 1002, 1003})
        EXPECT_TRUE(en.count("guide_" + std::to_string(id))) << "guide_" << id;
    // Formats the code fills in.
    EXPECT_EQ(placeholders(en["game_ts_score"]), "d");
    // A missing key also fails here: operator[] gives an empty text, whose placeholders are an
    // empty string and not the expected letter.
    EXPECT_EQ(placeholders(en["level_number"]), "d");
    EXPECT_EQ(placeholders(en["about_version"]), "s");
    EXPECT_EQ(placeholders(en["code_success"]), "d");
    EXPECT_EQ(placeholders(en["game_continue_coins"]), "d");
}

// Takes the characters of the texts a font has to show and looks for each in the built font. Both
// languages go through the same fonts, so one font must cover the two together.
TEST(Fonts, CarryEveryCharacterOfTheirTexts) {
    std::vector<std::string> bad;
    std::map<std::string, std::string> texts[2] = {
        readStrings(fs::path(ASSETGEN_STRINGS_DIR) / "Localized_en", &bad),
        readStrings(fs::path(ASSETGEN_STRINGS_DIR) / "Localized_zh", &bad)};
    struct Case {
        const char* font;
        std::vector<std::string> keys;  // empty: every text
    };
    // The first two fonts are held to the whole of both string files, so adding a text with a new
    // character can make this fail until the fonts are rebuilt with it. The other three are held
    // to one text each.
    const Case cases[] = {{"font/font_button.fnt", {}},
                          {"font/font_banner.fnt", {}},
                          {"font/font_success.fnt", {"ts_level_complete"}},
                          {"font/font_fail.fnt", {"ts_level_fail"}},
                          {"font/font_noswap.fnt", {"ts_no_swap_fruit"}}};
    for (const auto& c : cases) {
        auto have = fontChars(fs::path(BRISK_RUNTIME_DIR) / c.font);
        ASSERT_FALSE(have.empty()) << c.font;
        for (const auto& table : texts)
            for (const auto& [k, v] : table) {
                if (!c.keys.empty() && std::find(c.keys.begin(), c.keys.end(), k) == c.keys.end())
                    continue;
                // The text is UTF-8, while the font lists whole code points as decimal ids, so it
                // is decoded before comparing. U+4E2D, for example, is three bytes in the file and
                // the id 20013 in the font.
                for (uint32_t cp : assetgen::utf8Decode(v)) {
                    // The values come unprocessed from the file, so an escape still carries its
                    // backslash, for which no glyph is asked.
                    if (cp == '\n' || cp == '\\') continue;
                    EXPECT_TRUE(have.count(cp))
                        << c.font << " lacks U+" << std::hex << cp << " of " << k;
                }
            }
    }
    auto digits = fontChars(fs::path(BRISK_RUNTIME_DIR) / "font/font_bomb.fnt");
    // The character codes 48 to 57 serve directly as font ids.
    for (char d = '0'; d <= '9'; ++d)
        EXPECT_TRUE(digits.count(static_cast<uint32_t>(d))) << "font_bomb lacks " << d;
}

// The level scene reads them as characters of 18 x 24 points, at twice that in pixels.
TEST(ScoreDigits, AreTenCellsOfThirtySixByFortyEight) {
    // Six strips are expected, score1.png to score6.png. Each holds ten cells side by side: 10 x
    // 36 gives the width of 360, and 24 points doubled give the height of 48.
    for (int c = 1; c <= 6; ++c) {
        int w = 0, h = 0;
        auto p =
            fs::path(BRISK_RUNTIME_DIR) / ("share/candy/share/score" + std::to_string(c) + ".png");
        ASSERT_TRUE(pngSize(p, &w, &h)) << p;
        EXPECT_EQ(w, 360) << p;
        EXPECT_EQ(h, 48) << p;
    }
}

}  // namespace
