/*
 * Checks how `FileUtils` turns a requested name into a full path and reads what it finds, using a
 * fixture tree and temporary folders. A name first goes through the lookup dictionary, then the
 * search paths are tried in order under the resource root, and an absolute path skips the search.
 * Root, search paths, dictionary and writable path are state of one shared object, so the fixture
 * sets up and clears them around every test. Tests that change the working folder, the log sink or
 * the environment put those back themselves.
 */
#include "engine/io/file_utils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/base/log.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using engine::FileUtils;

namespace {

// Keeps its trailing slash, since expected paths are built by appending names directly.
const std::string kFixtures = fs::path(__FILE__).parent_path().string() + "/fixtures/files/";

// FileUtils is a process-wide singleton: every test starts from the fixture tree and leaves the
// defaults behind.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        files.setResourceRoot(kFixtures);
        files.setSearchPaths({"./", "share/Localized_zh", "share/Localized_en"});
        files.setFilenameLookupDictionary({});
    }
    // Clears the writable path too, which `SetUp` leaves alone but one test changes.
    void TearDown() override {
        files.setResourceRoot("");
        files.setSearchPaths({});
        files.setFilenameLookupDictionary({});
        files.setWritablePath("");
    }
    FileUtils& files = FileUtils::getInstance();
};

// One request together with the search paths and lookup dictionary it is resolved under.
struct LookupCase {
    const char* label;
    std::vector<std::string> paths;
    std::map<std::string, std::string> lookup;
    std::string request;
    std::string expected;  // relative to the fixture tree; "" = not found
};

// The first search path holding a regular file wins; a folder of that name does not count. A
// dictionary entry replaces the name outright: with both.txt mapped to gone.txt, the existing
// both.txt is not used as a fallback.
TEST_F(FileUtilsTest, ResolvesThroughSearchPathsAndLookup) {
    const std::vector<std::string> zh = {"./", "share/Localized_zh", "share/Localized_en"};
    const std::vector<std::string> en = {"./", "share/Localized_en"};
    const LookupCase cases[] = {
        {"first path wins", zh, {}, "shared.txt", "shared.txt"},
        {"language before fallback", zh, {}, "both.txt", "share/Localized_zh/both.txt"},
        {"fallback only", en, {}, "both.txt", "share/Localized_en/both.txt"},
        {"not in any path", en, {}, "zh_only.txt", ""},
        {"sub folder name", zh, {}, "sub/deep.txt", "share/Localized_en/sub/deep.txt"},
        {"folders are not files", zh, {}, "sub", ""},
        {"lookup before search",
         zh,
         {{"old.txt", "both.txt"}},
         "old.txt",
         "share/Localized_zh/both.txt"},
        {"lookup to a missing name", zh, {{"both.txt", "gone.txt"}}, "both.txt", ""},
        {"lookup leaves other names",
         zh,
         {{"old.txt", "both.txt"}},
         "zh_only.txt",
         "share/Localized_zh/zh_only.txt"},
        {"paths without trailing slash",
         {"share/Localized_en"},
         {},
         "shared.txt",
         "share/Localized_en/shared.txt"},
        {"empty name", zh, {}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        files.setSearchPaths(c.paths);
        files.setFilenameLookupDictionary(c.lookup);
        // A miss must stay an empty string; prefixing it would turn it into the fixture root
        // itself.
        std::string expected = c.expected.empty() ? "" : kFixtures + c.expected;
        EXPECT_EQ(files.fullPathForFilename(c.request), expected);
        EXPECT_EQ(files.isFileExist(c.request), !c.expected.empty());
    }
}

TEST_F(FileUtilsTest, SearchPathsAreNormalisedAndOrdered) {
    files.setSearchPaths({"a", "b/", ""});
    files.addSearchPath("front", true);
    files.addSearchPath("back");
    // A missing slash is added but an empty path stays empty, and the flag `true` puts a path at
    // the head instead of the end.
    EXPECT_EQ(files.getSearchPaths(),
              (std::vector<std::string>{"front/", "a/", "b/", "", "back/"}));
}

// The same name is requested after every change, so a cached result that outlived the change would
// show up as the old text.
TEST_F(FileUtilsTest, CachedResultsFollowPathAndLookupChanges) {
    EXPECT_EQ(files.getStringFromFile("both.txt"), "zh both\n");
    files.setSearchPaths({"share/Localized_en"});
    EXPECT_EQ(files.getStringFromFile("both.txt"), "en both\n");
    files.addSearchPath("share/Localized_zh", true);
    EXPECT_EQ(files.getStringFromFile("both.txt"), "zh both\n");
    files.setFilenameLookupDictionary({{"both.txt", "sub/deep.txt"}});
    // The new mapping leads to sub/deep.txt, found under Localized_en even though Localized_zh is
    // searched first.
    EXPECT_EQ(files.getStringFromFile("both.txt"), "en deep\n");
    // The relative search paths now hang below share/, where no share/Localized_en exists, so the
    // file found before must be gone.
    files.setResourceRoot(kFixtures + "share/");
    EXPECT_EQ(files.fullPathForFilename("both.txt"), "");
}

TEST_F(FileUtilsTest, FileCreatedAfterAMissIsFound) {
    const brisk::testing::TempDir temp("brisk-files-");
    const std::string dir = temp.string();
    files.setSearchPaths({dir});
    // This miss must not be remembered, or the file written next would stay invisible.
    EXPECT_EQ(files.fullPathForFilename("late.txt"), "");
    std::ofstream(dir + "/late.txt") << "late";
    EXPECT_EQ(files.getStringFromFile("late.txt"), "late");
}

TEST_F(FileUtilsTest, CandidatesOfAFileNotThereYetAreWhereItWillBeFound) {
    const brisk::testing::TempDir temp("brisk-files-");
    // Found paths come back normalised, so the folder is normalised first to make the string
    // comparison below hold.
    const std::string dir = fs::path(temp.string()).lexically_normal().string() + "/";
    files.setSearchPaths({"./", dir, "share/Localized_en"});
    files.setFilenameLookupDictionary({{"old.wav", "sounds/new.wav"}});
    // One path per search path, in search order and with the lookup applied, whether or not a file
    // is there. Unlike found paths, these keep the "./" as it was given.
    EXPECT_EQ(files.candidatePaths("old.wav"),
              (std::vector<std::string>{kFixtures + "./sounds/new.wav", dir + "sounds/new.wav",
                                        kFixtures + "share/Localized_en/sounds/new.wav"}));
    EXPECT_EQ(files.candidatePaths("/abs/x.wav"), (std::vector<std::string>{"/abs/x.wav"}));
    EXPECT_TRUE(files.candidatePaths("").empty());

    fs::create_directories(dir + "sounds");
    std::ofstream(dir + "sounds/new.wav") << "wav";
    // Just the second candidate exists now, and the normal lookup settles on it.
    EXPECT_EQ(files.fullPathForFilename("old.wav"), dir + "sounds/new.wav");
}

TEST_F(FileUtilsTest, AbsolutePathsAreTakenAsTheyAre) {
    std::string absolute = kFixtures + "share/Localized_zh/zh_only.txt";
    // zh_only.txt cannot be reached through this search path, so finding it shows that the
    // absolute path was used directly.
    files.setSearchPaths({"share/Localized_en"});
    EXPECT_EQ(files.fullPathForFilename(absolute), absolute);
    EXPECT_EQ(files.fullPathForFilename(kFixtures + "missing.txt"), "");
}

TEST_F(FileUtilsTest, RelativeNamesNeverFallBackToTheWorkingDirectory) {
    const brisk::testing::TempDir temp("brisk-files-");
    const std::string dir = temp.string();
    std::ofstream(dir + "/cwd_only.txt") << "cwd";
    fs::path previous = fs::current_path();
    fs::current_path(dir);
    // The file does exist in the working folder, but "./" among the search paths stands for the
    // resource root.
    EXPECT_EQ(files.fullPathForFilename("cwd_only.txt"), "");
    EXPECT_EQ(files.getStringFromFile("cwd_only.txt"), "");
    EXPECT_EQ(files.getStringFromFile("shared.txt"), "root shared\n");
    // The working folder belongs to the whole process and `TearDown` does not restore it, so it is
    // put back here.
    fs::current_path(previous);
}

// A root given relative to the working folder, with search paths under it: every found path is
// absolute, resolves to itself, and stays right after the working folder changes.
TEST_F(FileUtilsTest, RelativeRootIsTakenFromTheWorkingFolderOnce) {
    const brisk::testing::TempDir temp("brisk-files-");
    const std::string dir = temp.string();
    fs::create_directories(dir + "/rt/share/Localized_en/share");
    std::ofstream(dir + "/rt/root.txt") << "root";
    std::ofstream(dir + "/rt/share/Localized_en/share/strings.txt") << "strings";
    fs::path previous = fs::current_path();
    fs::current_path(dir);
    // The relative root is set while `dir` is the working folder, and that folder changes back
    // before the first lookup. It therefore has to be made absolute now; resolving it later would
    // look for rt in the wrong place.
    files.setResourceRoot("rt");
    fs::current_path(previous);

    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"./", "share/Localized_en"}, "root.txt"},
        {{"./", "share/Localized_en"}, "share/strings.txt"},
        {{"share/Localized_en"}, "share/strings.txt"},
    };
    for (const auto& [paths, name] : cases) {
        SCOPED_TRACE(name);
        files.setSearchPaths(paths);
        std::string full = files.fullPathForFilename(name);
        ASSERT_FALSE(full.empty());
        EXPECT_EQ(full.front(), '/');
        // Searching backwards from position 0 can match just at the start, so this asks whether
        // `full` begins with `dir`.
        EXPECT_EQ(full.rfind(dir, 0), 0u) << full;
        EXPECT_EQ(files.fullPathForFilename(full), full);
        EXPECT_FALSE(files.getStringFromFile(full).empty());
    }

    // The default root (the working folder) gives absolute paths too.
    files.setResourceRoot("");
    files.setSearchPaths({"rt/share/Localized_en"});
    // The folder changes after the empty root was set and the file is still found below `dir`, so
    // the default root follows the working folder at lookup time, unlike the relative root above.
    fs::current_path(dir);
    std::string full = files.fullPathForFilename("share/strings.txt");
    EXPECT_EQ(
        full,
        fs::path(dir + "/rt/share/Localized_en/share/strings.txt").lexically_normal().string());
    // Read before the working folder is put back, while the default root still points at `dir`.
    EXPECT_EQ(files.getStringFromFile(full), "strings");
    fs::current_path(previous);
}

TEST_F(FileUtilsTest, MissingFilesReadAsEmpty) {
    // Starts with content so that the failed read is seen to empty the vector rather than leave
    // old bytes behind.
    std::vector<uint8_t> data = {1, 2, 3};
    EXPECT_FALSE(files.getDataFromFile("nothing.bin", data));
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(files.getStringFromFile("nothing.txt"), "");

    ASSERT_TRUE(files.getDataFromFile("sub/deep.txt", data));
    EXPECT_EQ(std::string(data.begin(), data.end()), "en deep\n");
}

TEST_F(FileUtilsTest, RelativeCompanionFiles) {
    std::string map = files.fullPathForFilename("sub/deep.txt");
    // Resolved against the folder of `map`, which lies in Localized_en, not through the search
    // paths; those would have found the Localized_zh copy of both.txt first.
    EXPECT_EQ(files.fullPathFromRelativeFile("../both.txt", map),
              kFixtures + "share/Localized_en/both.txt");
    EXPECT_EQ(files.fullPathFromRelativeFile("nope.txt", map), "");
}

TEST_F(FileUtilsTest, LoadsLookupDictionaryFromPlist) {
    ASSERT_TRUE(files.loadFilenameLookupFromFile("fileLookup.plist"));
    EXPECT_EQ(files.getFilenameLookupDictionary(),
              (std::map<std::string, std::string>{{"old.txt", "both.txt"},
                                                  {"legacy/deep.txt", "sub/deep.txt"}}));
    // The loaded entries take effect at once: legacy/deep.txt is read as sub/deep.txt.
    EXPECT_EQ(files.getStringFromFile("legacy/deep.txt"), "en deep\n");
}

TEST_F(FileUtilsTest, BadLookupFileKeepsCurrentDictionary) {
    std::vector<std::string> lines;
    // The sink refers to the local `lines`, so it has to be removed before this test returns.
    engine::setLogSink([&](engine::LogPriority, const std::string&, const std::string& line) {
        lines.push_back(line);
    });
    files.setFilenameLookupDictionary({{"old.txt", "both.txt"}});
    EXPECT_FALSE(files.loadFilenameLookupFromFile("absent.plist"));
    EXPECT_FALSE(files.loadFilenameLookupFromFile("noFilenames.plist"));
    engine::setLogSink({});
    // Stops the test here if a message is missing, because both elements are indexed next.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("absent.plist"), std::string::npos);
    EXPECT_NE(lines[1].find("noFilenames.plist"), std::string::npos);
    // Neither failure may clear or replace the entry set before.
    EXPECT_EQ(files.getFilenameLookupDictionary().size(), 1u);
}

TEST_F(FileUtilsTest, WritablePathIsAFolderThatExists) {
    const brisk::testing::TempDir temp("brisk-files-");
    const std::string dir = temp.string();
    files.setWritablePath(dir + "/profile/nested");
    // The path comes back with a slash at its end, and the folder exists along with its missing
    // parent.
    EXPECT_EQ(files.getWritablePath(), dir + "/profile/nested/");
    EXPECT_TRUE(fs::is_directory(dir + "/profile/nested"));
    // Set again (a test's fresh temporary folder under the same name): made again.
    fs::remove_all(dir + "/profile");
    files.setWritablePath(dir + "/profile/nested");
    EXPECT_EQ(files.getWritablePath(), dir + "/profile/nested/");
    EXPECT_TRUE(fs::is_directory(dir + "/profile/nested"));
    // A folder that cannot be made yet (a file in its way) is tried again at the next call.
    std::ofstream(dir + "/blocker") << "x";
    files.setWritablePath(dir + "/blocker/inner");
    // Swallows whatever is logged while the folder cannot be made, since the failure is intended.
    engine::setLogSink([](engine::LogPriority, const std::string&, const std::string&) {});
    files.getWritablePath();
    engine::setLogSink({});
    EXPECT_FALSE(fs::is_directory(dir + "/blocker/inner"));
    fs::remove(dir + "/blocker");
    // Asking for the path again is enough to create the folder once the blocking file is gone; it
    // need not be set again.
    files.getWritablePath();
    EXPECT_TRUE(fs::is_directory(dir + "/blocker/inner"));

    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied because the pointer from `getenv` may no longer be valid after `setenv`.
    std::string savedValue = saved ? saved : "";
    setenv("XDG_DATA_HOME", (dir + "/xdg").c_str(), 1);
    // An empty path selects the default, a brisk folder below XDG_DATA_HOME.
    files.setWritablePath("");
    EXPECT_EQ(files.getWritablePath(), dir + "/xdg/brisk/");
    EXPECT_TRUE(fs::is_directory(dir + "/xdg/brisk"));
    // A variable that was unset must be unset again, since an empty value is not the same to code
    // that checks whether it exists.
    if (saved) {
        setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

}  // namespace
