/*
 * Feeds property-list text and files to the parser and compares the resulting Value tree, or the
 * single logged error, with what is expected. Broken input must give an empty result, a log line
 * with file and line number, and the same message in the caller's error string. A written tree
 * must parse back to an equal one. The last tests read Values as other kinds and expect a plain
 * fallback, not a failure. The log sink and the FileUtils search paths are process-wide, so the
 * tests that change them put them back.
 */
#include "engine/io/plist.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "engine/base/log.h"
#include "engine/base/value.h"
#include "engine/io/file_utils.h"

using engine::Value;
using engine::ValueArray;
using engine::ValueDict;

namespace {

// Built from the path the compiler was given for this source, so the fixtures are read from the
// source tree and must still be there when the tests run.
const std::string kFixtures =
    std::filesystem::path(__FILE__).parent_path().string() + "/fixtures/plist/";

std::string wrap(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body +
           "\n</plist>\n";
}

// Collects the log lines of one test.
struct LogCapture {
    // The sink holds a pointer to this object, so the capture must stay where it was built for as
    // long as the sink is installed.
    LogCapture() {
        engine::setLogSink(
            [this](engine::LogPriority p, const std::string& tag, const std::string& line) {
                // Only errors are kept, with the tag in front, which is why expected lines begin
                // with "plist: ".
                if (p == engine::LogPriority::Error) errors.push_back(tag + ": " + line);
            });
    }
    // Installing an empty sink drops the captured pointer before the object goes away. It does not
    // bring back an earlier sink, so captures should follow one another and not nest.
    ~LogCapture() { engine::setLogSink({}); }
    std::vector<std::string> errors;
};

// One dictionary holds every element kind, including empty ones and a dictionary three levels
// down, so a single parse covers them together.
TEST(PlistRead, AllKindsOfValues) {
    auto v = engine::parsePlistString(wrap(R"(<dict>
  <key>name</key><string>  Fish &amp; &lt;Chips&gt; </string>
  <key>empty</key><string/>
  <key>count</key><integer> -42 </integer>
  <key>scale</key><real>0.5</real>
  <key>exp</key><real>1e3</real>
  <key>on</key><true/>
  <key>off</key><false/>
  <key>when</key><date>2014-02-01T10:00:00Z</date>
  <key>blob</key><data>
    AAEC
    AwQ=
  </data>
  <key>list</key><array><integer>1</integer><array/><dict/></array>
  <key>nested</key><dict><key>deep</key><dict><key>x</key><integer>7</integer></dict></dict>
</dict>)"),
                                      "all.plist");
    // The ASSERT forms end the test here, since every later line dereferences the result.
    ASSERT_TRUE(v.has_value());
    ASSERT_TRUE(v->isDict());
    // Spaces around string text are content and survive, while the entities are decoded. Numbers
    // differ: the spaces around -42 are ignored.
    EXPECT_EQ(v->get("name").asString(), "  Fish & <Chips> ");
    EXPECT_TRUE(v->get("empty").isString());
    EXPECT_EQ(v->get("empty").asString(), "");
    EXPECT_TRUE(v->get("count").isInteger());
    EXPECT_EQ(v->get("count").asInt(), -42);
    EXPECT_TRUE(v->get("scale").isReal());
    EXPECT_DOUBLE_EQ(v->get("scale").asDouble(), 0.5);
    EXPECT_DOUBLE_EQ(v->get("exp").asDouble(), 1000.0);
    EXPECT_EQ(v->get("on"), Value(true));
    EXPECT_EQ(v->get("off"), Value(false));
    // Dates have no kind of their own here and come back as the text that was written.
    EXPECT_EQ(v->get("when").asString(), "2014-02-01T10:00:00Z");
    // Data stays base64 text and is not decoded to bytes. Only the line break and indentation go,
    // so "AAEC" and "AwQ=" join into one string.
    EXPECT_EQ(v->get("blob").asString(), "AAECAwQ=");
    ASSERT_EQ(v->get("list").asArray().size(), 3u);
    EXPECT_TRUE(v->get("list").asArray()[1].isArray());
    EXPECT_TRUE(v->get("list").asArray()[2].isDict());
    const Value* deep = v->find("nested")->find("deep");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->get("x").asInt(), 7);
}

// The line counts from 1 and is checked exactly, while "what" is just a piece of the message, so
// wording around it may change.
struct BadCase {
    const char* label;
    std::string text;
    int line;
    const char* what;
};

TEST(PlistRead, MalformedInputNamesFileAndLine) {
    const std::string head = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n";
    const std::string tail = "</dict>\n</plist>\n";
    const BadCase cases[] = {
        {"empty text", "", 1, "not XML"},
        {"not XML", "frames = { x = 1 }", 1, "not XML"},
        {"unclosed element", head + "<key>a</key>\n<string>b\n" + tail, 5, "not XML"},
        {"no plist root", "<?xml version=\"1.0\"?>\n<dict/>\n", 2, "not <plist>"},
        {"empty plist", "<plist>\n</plist>", 1, "holds no value"},
        {"two top values", "<plist>\n<dict/>\n<array/>\n</plist>", 3, "second value"},
        {"key at end without value",
         head + "<key>x</key>\n<integer>1</integer>\n<key>y</key>\n" + tail, 6,
         "<key> 'y' without value"},
        {"key followed by key", head + "<key>x</key>\n<key>y</key>\n<true/>\n" + tail, 4,
         "<key> 'x' without value"},
        {"value without key", head + "<key>x</key><true/>\n<string>lost</string>\n" + tail, 5,
         "<string> without <key>"},
        {"unknown element", head + "<key>x</key>\n<float>1.0</float>\n" + tail, 5,
         "unknown element <float>"},
        {"letters in integer", head + "<key>x</key>\n\n<integer>abc</integer>\n" + tail, 6,
         "<integer> holds 'abc'"},
        {"trailing junk in integer", head + "<key>x</key><integer>12px</integer>\n" + tail, 4,
         "<integer> holds '12px'"},
        {"empty integer", head + "<key>x</key><integer/>\n" + tail, 4, "<integer> holds ''"},
        {"integer out of range",
         head + "<key>x</key><integer>99999999999999999999</integer>\n" + tail, 4,
         "<integer> holds"},
        {"letters in real", head + "<key>x</key><real>half</real>\n" + tail, 4,
         "<real> holds 'half'"},
        {"stray text in dict", head + "<key>x</key><true/>\noops\n" + tail, 5, "stray text 'oops'"},
        {"key inside array", "<plist>\n<array>\n<key>x</key>\n</array>\n</plist>", 3,
         "<key> inside <array>"},
        {"bad value deep inside",
         head +
             "<key>a</key><array>\n<dict><key>b</key>\n<integer>x</integer>"
             "</dict></array>\n" +
             tail,
         6, "<integer> holds 'x'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh capture for each case keeps the count below about this input alone.
        LogCapture log;
        std::string error;
        EXPECT_FALSE(engine::parsePlistString(c.text, "candy.plist", &error).has_value());
        // Exactly one line: a failure deep inside must not be logged again by the levels around
        // it. The check also guards the index that follows.
        ASSERT_EQ(log.errors.size(), 1u);
        const std::string& line = log.errors[0];
        std::string where = "plist: candy.plist:" + std::to_string(c.line) + ": ";
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(line.rfind(where, 0), 0u) << line;
        EXPECT_NE(line.find(c.what), std::string::npos) << line;
        // The caller's error is the logged line without its tag, so it carries the file name and
        // line number too.
        EXPECT_EQ("plist: " + error, line);
    }
}

// The 5000 arrays are properly closed, so nothing but their depth can make this fail. The parser
// has to give up with one error before nesting exhausts the stack.
TEST(PlistRead, DeepNestingFailsWithoutCrashing) {
    std::string text = "<plist>";
    for (int i = 0; i < 5000; ++i) text += "<array>";
    for (int i = 0; i < 5000; ++i) text += "</array>";
    text += "</plist>";
    LogCapture log;
    EXPECT_FALSE(engine::parsePlistString(text, "deep.plist").has_value());
    EXPECT_EQ(log.errors.size(), 1u);
}

TEST(PlistRead, FileErrorsNameTheFile) {
    auto& files = engine::FileUtils::getInstance();
    // With this as the only search path, the bare names below resolve to the fixtures.
    files.setSearchPaths({kFixtures});
    {
        LogCapture log;
        EXPECT_FALSE(engine::parsePlistFile("bad_integer.plist").has_value());
        ASSERT_EQ(log.errors.size(), 1u);
        // The message uses the name as the caller passed it, not the full path where the file was
        // found.
        EXPECT_EQ(log.errors[0], "plist: bad_integer.plist:11: <integer> holds 'abc'");
    }
    {
        LogCapture log;
        std::string error;
        EXPECT_FALSE(engine::parsePlistFile("no_such.plist", &error).has_value());
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(error.find("no_such.plist"), std::string::npos);
    }
    // The instance is shared, so the paths are emptied for the tests that run afterwards.
    files.setSearchPaths({});
}

TEST(PlistWrite, RoundTripKeepsEveryValue) {
    // Markup characters and quotes have to be escaped on writing and decoded on reading to come
    // back unchanged.
    ValueDict frame{{"x", Value(12)}, {"rotated", Value(false)}, {"name", Value("a<&>b \"c\"")}};
    // Values that are easy to lose on the way: empty containers, an empty key, spaces at the edges
    // of a string, text outside ASCII, and 0.1, which needs enough digits to give the same double.
    // INT64_MIN is one further from zero than INT64_MAX, so reading its digits as a positive
    // number first would overflow.
    ValueDict root{
        {"frames", Value(ValueDict{{"candy_1.png", Value(frame)}, {"empty", Value(ValueDict{})}})},
        {"list", Value(ValueArray{Value(1), Value(ValueArray{}), Value("  spaced\nlines  ")})},
        {"reals", Value(ValueArray{Value(0.1), Value(-2.5), Value(1e300), Value(3.0)})},
        {"ints", Value(ValueArray{Value(INT64_MAX), Value(INT64_MIN), Value(0)})},
        {"unicode", Value("糖果 ✓")},
        {"on", Value(true)},
        {"", Value("empty key")},
    };
    std::string text = engine::writePlist(Value(root));
    auto back = engine::parsePlistString(text, "written.plist");
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_EQ(*back, Value(root)) << text;
    // 3.0 must be written so that it still reads as a real; a bare "3" would turn it into an
    // integer.
    EXPECT_TRUE(back->get("reals").asArray()[3].isReal());
}

// One value with the answer expected from each of the four readers.
struct ConversionCase {
    const char* label;
    Value value;
    int64_t asInt;
    double asDouble;
    bool asBool;
    std::string asString;
};

TEST(ValueConversion, ReadsAcrossKinds) {
    // Reals are cut towards zero, so 3.9 gives 3 and -3.9 gives -3. Strings give their leading
    // number, as " 42abc" gives 42, or 0 if there is none. As a bool the word "true" counts
    // although its number is 0, while "abc" and "0" are false. Null and arrays read as zero, false
    // and empty text.
    const ConversionCase cases[] = {
        {"null", Value(), 0, 0.0, false, ""},
        {"true", Value(true), 1, 1.0, true, "true"},
        {"false", Value(false), 0, 0.0, false, "false"},
        {"integer", Value(-7), -7, -7.0, true, "-7"},
        {"zero", Value(0), 0, 0.0, false, "0"},
        {"real truncates", Value(3.9), 3, 3.9, true, "3.9"},
        {"negative real truncates", Value(-3.9), -3, -3.9, true, "-3.9"},
        {"numeric string", Value("12"), 12, 12.0, true, "12"},
        {"atoi-style prefix", Value(" 42abc"), 42, 42.0, true, " 42abc"},
        {"word string", Value("abc"), 0, 0.0, false, "abc"},
        {"string true", Value("true"), 0, 0.0, true, "true"},
        {"string zero", Value("0"), 0, 0.0, false, "0"},
        {"string real", Value("2.75"), 2, 2.75, true, "2.75"},
        {"array", Value(ValueArray{Value(1)}), 0, 0.0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.value.asInt64(), c.asInt);
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asString(), c.asString);
    }
}

// Asking a string for its elements gives empty containers and a null find, so callers may chain
// reads without checking the kind first. The fallback of get is used when the key is absent or the
// value is no dictionary; a stored 1 wins over the fallback 5.
TEST(ValueConversion, ContainersOfAnotherKindReadEmpty) {
    Value s("text");
    EXPECT_TRUE(s.asArray().empty());
    EXPECT_TRUE(s.asDict().empty());
    EXPECT_EQ(s.find("k"), nullptr);
    EXPECT_EQ(s.get("k", Value(5)).asInt(), 5);
    Value d(ValueDict{{"k", Value(1)}});
    EXPECT_EQ(d.get("k", Value(5)).asInt(), 1);
    EXPECT_EQ(d.get("other", Value(5)).asInt(), 5);
}

}  // namespace
