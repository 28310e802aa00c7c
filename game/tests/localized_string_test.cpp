// Strings files: the line format with its corners, the lookup rules, language choice, loading once
// and the behaviour without a usable file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/localized_string.h"
#include "engine/base/log.h"
#include "engine/io/file_utils.h"

namespace {

using Table = std::map<std::string, std::string>;

// Committed fixtures next to this file.
const std::string kFixtures = (std::filesystem::path(__FILE__).parent_path() / "fixtures").string();

// Checks the strings code at two levels. Parser cases hand a whole file's text to parseStringsFile
// and compare the resulting table; lookup tests write files into a temporary folder, make it the
// search path and ask for keys through LocalizedString. The language, the loaded strings, the
// search paths and the log sink are shared by the whole process, so the lookup tests reset them at
// the end. A purge follows a change of language or file wherever the new content must show.
struct LineCase {
    const char* what;
    std::string file;  // whole file, closing line feed included
    Table expected;
};

// GoogleTest finds this function through the argument's namespace and prints the label instead of
// the struct's raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.what;
}

std::string caseName(const ::testing::TestParamInfo<LineCase>& info) {
    std::string name;
    for (const char* p = info.param.what; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    return name;
}

class StringsFormatTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(StringsFormatTest, Parses) {
    EXPECT_EQ(base::parseStringsFile(GetParam().file), GetParam().expected);
}

// The tables pin the parser's exact results, corners included. In k1=v the key loses its last
// character though that is no quote. The file's last byte is dropped, so a final c1=vw without a
// line feed gives c and v. Backslash and n become a line feed even after another backslash. Two
// quotes before the semicolon both go, while a blank between quote and semicolon keeps the quote.
INSTANTIATE_TEST_SUITE_P(
    Lines, StringsFormatTest,
    ::testing::Values(
        LineCase{"entry", "\"get_coins\" = \"Get coins\";\n", {{"get_coins", "Get coins"}}},
        LineCase{"escaped line feed",
                 "\"get_coins\" = \"Get coins\\nnow\";\n",
                 {{"get_coins", "Get coins\nnow"}}},
        LineCase{"backslash t stays", "\"k\" = \"a\\tb\";\n", {{"k", "a\\tb"}}},
        LineCase{"double backslash before n", "\"k\" = \"a\\\\nb\";\n", {{"k", "a\\\nb"}}},
        LineCase{"two escapes", "\"k\" = \"\\n\\n\";\n", {{"k", "\n\n"}}},
        LineCase{"value keeps later '='", "\"k\" = \"x=y\";\n", {{"k", "x=y"}}},
        LineCase{"blank before ';' keeps the quote", "\"k\" = \"x=y\" ;\n", {{"k", "x=y\" "}}},
        LineCase{"inner quotes stay", "\"k\" = \"say \"hi\"\";\n", {{"k", "say \"hi"}}},
        LineCase{"empty value is stored", "\"k\" = \"\";\n", {{"k", ""}}},
        LineCase{"no quotes: key loses its last character", "k1=v\n", {{"k", "v"}}},
        LineCase{"missing quotes with blanks", "k = v;\n", {{"k", "v"}}},
        LineCase{"tabs and blanks trimmed", "\t\"k\"\t = \t\"v\"; \t\n", {{"k", "v"}}},
        LineCase{"block comment line", "/* \"k\" = \"v\"; */\n\"a\" = \"b\";\n", {{"a", "b"}}},
        LineCase{"'/*' anywhere skips", "\"k\" = \"a /* b\";\n", {}},
        LineCase{"four slashes skip", "//// \"k\" = \"v\";\n", {}},
        LineCase{"two slashes are part of the key", "// \"k\" = \"v\";\n", {{"// \"k", "v"}}},
        LineCase{"lines without '=' skipped", "\n  \njust text\n\"a\" = \"b\";\n", {{"a", "b"}}},
        LineCase{"first occurrence wins", "\"k\" = \"one\";\n\"k\" = \"two\";\n", {{"k", "one"}}},
        LineCase{
            "empty first occurrence still wins", "\"k\" = \"\";\n\"k\" = \"two\";\n", {{"k", ""}}},
        LineCase{"last byte is not read", "\"a\" = \"b\";\nc1=vw", {{"a", "b"}, {"c", "v"}}},
        LineCase{"CR LF endings", "\"a\" = \"b\";\r\n\"c\" = \"d\";\r\n", {{"a", "b"}, {"c", "d"}}},
        LineCase{"'=' first gives no key", "= \"v\";\n", {}},
        LineCase{"UTF-8 passes through", "\"title\" = \"快消\";\n", {{"title", "快消"}}},
        LineCase{"empty file", "", {}}, LineCase{"one byte", "\n", {}}),
    caseName);

// Lookups through the real file search, on a strings file written per test.
class LocalizedStringTest : public ::testing::Test {
protected:
    // Process id and test name go into the folder's name so that tests running side by side do not
    // share files. The purge keeps the first lookup from answering with strings loaded before this
    // test.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("brisk_strings_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_ / "share/local");
        auto& files = engine::FileUtils::getInstance();
        savedPaths_ = files.getSearchPaths();
        files.setSearchPaths({dir_.string()});
        base::setStringsLanguage("en");
        base::PurgeLocalizedStringCached();
        engine::setLogSink(
            [this](engine::LogPriority p, const std::string&, const std::string& line) {
                if (p == engine::LogPriority::Error) errors_.push_back(line);
            });
    }
    // The sink is removed because it captures this fixture, which is about to be destroyed. The
    // purge keeps texts from the temporary files out of later tests.
    void TearDown() override {
        engine::setLogSink({});
        base::PurgeLocalizedStringCached();
        base::setStringsLanguage("en");
        engine::FileUtils::getInstance().setSearchPaths(savedPaths_);
        std::filesystem::remove_all(dir_);
    }
    // The temporary stream closes at the end of its statement, so the file is complete before the
    // file search drops its cached entries. Strings already loaded stay as they are; a test that
    // wants the new text purges those itself.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / "share/local" / name, std::ios::binary) << text;
        engine::FileUtils::getInstance().purgeCachedEntries();
    }

    std::filesystem::path dir_;
    std::vector<std::string> savedPaths_;
    std::vector<std::string> errors_;
};

TEST_F(LocalizedStringTest, MissingOrEmptyValueGivesTheKeyItself) {
    write("Localized_en", "\"ok\" = \"Fine\";\n\"blank\" = \"\";\n");
    const char* missing = "no_such_key";
    const char* blank = "blank";
    EXPECT_STREQ(base::LocalizedString("ok", nullptr), "Fine");
    // EXPECT_EQ on two char pointers compares addresses: the caller's own pointer comes back, so
    // the result lives only as long as the argument does.
    EXPECT_EQ(base::LocalizedString(missing, "comment ignored"), missing);
    EXPECT_EQ(base::LocalizedString(blank, ""), blank);
    EXPECT_TRUE(errors_.empty());
}

TEST_F(LocalizedStringTest, FileIsReadOnceUntilPurged) {
    write("Localized_en", "\"k\" = \"old\";\n");
    const char* first = base::LocalizedString("k", "");
    EXPECT_STREQ(first, "old");
    write("Localized_en", "\"k\" = \"new\";\n");
    EXPECT_EQ(base::LocalizedString("k", ""), first) << "same text, file not read again";
    base::PurgeLocalizedStringCached();
    EXPECT_STREQ(base::LocalizedString("k", ""), "new");
}

TEST_F(LocalizedStringTest, LanguagePicksTheFile) {
    write("Localized_en", "\"title\" = \"Brisk\";\n");
    write("Localized_zh", "\"title\" = \"快消\";\n");
    struct Case {
        const char* language;
        const char* title;
    };
    // Both fr and the empty language end at the English file. That is no general fallback: zh
    // without its file gives bare keys, as the next test shows.
    for (Case c :
         {Case{"zh", "快消"}, Case{"en", "Brisk"}, Case{"fr", "Brisk"}, Case{"", "Brisk"}}) {
        base::setStringsLanguage(c.language);
        base::PurgeLocalizedStringCached();
        EXPECT_STREQ(base::LocalizedString("title", ""), c.title)
            << "language '" << c.language << "'";
    }
}

TEST_F(LocalizedStringTest, MissingFileLogsOnceAndGivesKeys) {
    base::setStringsLanguage("zh");  // only the English file would exist
    write("Localized_en", "\"title\" = \"Brisk\";\n");
    EXPECT_STREQ(base::LocalizedString("title", ""), "title");
    EXPECT_STREQ(base::LocalizedString("other", ""), "other");
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("share/local/Localized_zh"), std::string::npos) << errors_[0];
}

TEST_F(LocalizedStringTest, FileWithoutEntriesLogsOnceAndGivesKeys) {
    write("Localized_en", "/* nothing yet */\n");
    EXPECT_STREQ(base::LocalizedString("title", ""), "title");
    EXPECT_STREQ(base::LocalizedString("title", ""), "title");
    // A file that yields no entries is reported like a missing one, and the second lookup does not
    // repeat the error.
    EXPECT_EQ(errors_.size(), 1u);
}

TEST(LocalizedStringFixtures, CommittedFixtureFilesLoad) {
    auto& files = engine::FileUtils::getInstance();
    // Without a fixture to clean up, this test copies the search paths and later restores them,
    // the language and the loaded strings itself.
    auto saved = files.getSearchPaths();
    files.setSearchPaths({kFixtures + "/strings_zh", kFixtures + "/strings_en"});
    for (auto [lang, title] : {std::pair{"zh", "快消"}, std::pair{"en", "Brisk"}}) {
        base::setStringsLanguage(lang);
        base::PurgeLocalizedStringCached();
        EXPECT_STREQ(base::LocalizedString("title", ""), title);
    }
    EXPECT_STREQ(base::LocalizedString("greeting", ""), "Hello");
    base::PurgeLocalizedStringCached();
    base::setStringsLanguage("en");
    files.setSearchPaths(saved);
}

}  // namespace
