// The manifest reader: good lines become entries, bad lines are reported with their number.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "manifest.h"
#include "temp_dir.h"

namespace {

// One file in a folder of the test program's own, gone when the program ends.
std::string writeTemp(const std::string& text) {
    static const brisk::testing::TempDir dir("manifest_");
    auto p = dir / "manifest.txt";
    std::ofstream(p) << text;
    return p.string();
}

TEST(Manifest, ReadsEntriesAndSkipsComments) {
    std::vector<assetgen::ManifestEntry> out;
    std::string err;
    ASSERT_TRUE(assetgen::readManifest(
        writeTemp("# comment\n\nsheet a.plist\nframe x.png a.plist\nsound s.wav\n"), &out, &err))
        << err;
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1].kind, "frame");
    EXPECT_EQ(out[1].name, "x.png");
    EXPECT_EQ(out[1].sheet, "a.plist");
    EXPECT_EQ(out[1].line, 4);
}

TEST(Manifest, ReportsTheBadLine) {
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {"sheet a.plist\nwidget b\n", ":2: unknown kind"},
        {"frame x.png\n", ":1: a frame needs exactly its sheet"},
        {"file a.png b.plist\n", ":1: unexpected field"},
        {"frame x.png a.plist extra\n", ":1: a frame needs exactly its sheet"},
    };
    for (const auto& c : cases) {
        std::vector<assetgen::ManifestEntry> out;
        std::string err;
        EXPECT_FALSE(assetgen::readManifest(writeTemp(c.text), &out, &err)) << c.text;
        EXPECT_NE(err.find(c.expect), std::string::npos) << err;
    }
}

}  // namespace
