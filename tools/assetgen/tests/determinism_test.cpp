// Two asset builds from the same sources give byte-identical trees.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

// Maps each regular file's path relative to root to its bytes. Relative paths let trees in
// different folders be compared; empty folders leave no trace.
std::map<std::string, std::string> tree(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::ifstream f(e.path(), std::ios::binary);
    out[fs::relative(e.path(), root).string()] = {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
  return out;
}

TEST(Determinism, TwoBuildsAreByteIdentical) {
  // The process id keeps test processes running at the same time apart, and the removal below
  // clears leftovers of an earlier process with the same id.
  fs::path base = fs::temp_directory_path() / ("assetgen_det_" + std::to_string(::getpid()));
  fs::remove_all(base);
  std::map<std::string, std::string> runs[2];
  for (int i = 0; i < 2; ++i) {
    fs::path out = base / std::to_string(i);
    std::string cmd = std::string("\"") + ASSETGEN_EXE + "\" --out \"" + out.string() + "\" --manifest \"" ASSETGEN_MANIFEST
                      "\" --strings \"" ASSETGEN_STRINGS_DIR "\" > /dev/null";
    // A failed build stops the test here, before its incomplete tree could be compared.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    runs[i] = tree(out);
  }
  // Both trees are in memory by now, so the folders go before any comparison can end the test.
  fs::remove_all(base);
  ASSERT_FALSE(runs[0].empty());
  // Equal counts plus every name of the first run being found in the second prove that the sets of
  // names match.
  ASSERT_EQ(runs[0].size(), runs[1].size());
  for (const auto& [name, bytes] : runs[0]) {
    auto it = runs[1].find(name);
    ASSERT_NE(it, runs[1].end()) << name;
    EXPECT_TRUE(bytes == it->second) << name << " differs between two builds";
  }
}

}  // namespace
