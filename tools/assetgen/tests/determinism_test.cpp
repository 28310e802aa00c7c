// Two asset builds from the same sources give byte-identical trees.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::ifstream f(e.path(), std::ios::binary);
        out[fs::relative(e.path(), root).string()] = {std::istreambuf_iterator<char>(f),
                                                      std::istreambuf_iterator<char>()};
    }
    return out;
}

// A second build now against the tree the build made: every file it writes is there, byte for
// byte. The build copies the authored assets over its output; a file the copy replaced is the
// authored one there, so it is not compared.
TEST(Determinism, TwoBuildsAreByteIdentical) {
    brisk::testing::TempDir base("assetgen_det_");
    fs::path out = base / "runtime";
    std::string cmd = std::string("\"") + ASSETGEN_EXE + "\" --out \"" + out.string() +
                      "\" --manifest \"" ASSETGEN_MANIFEST "\" --strings \"" ASSETGEN_STRINGS_DIR
                      "\" > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::map<std::string, std::string> again = tree(out);
    ASSERT_FALSE(again.empty());
    const fs::path built = BRISK_RUNTIME_DIR;
    for (const auto& [name, bytes] : again) {
        if (fs::exists(fs::path(ASSETGEN_AUTHORED_DIR) / name)) continue;
        std::ifstream f(built / name, std::ios::binary);
        ASSERT_TRUE(f) << name << " is missing from the build's tree " << built;
        std::string there{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
        EXPECT_TRUE(bytes == there) << name << " differs between two builds";
    }
}

}  // namespace
