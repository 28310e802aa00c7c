#include "engine/io/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/base/log.h"
#include "engine/io/file_utils.h"

namespace fs = std::filesystem;
using engine::SettingsStore;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct LogCapture {
    LogCapture() {
        engine::setLogSink(
            [this](engine::LogPriority p, const std::string&, const std::string& line) {
                if (p == engine::LogPriority::Error) errors.push_back(line);
            });
    }
    ~LogCapture() { engine::setLogSink({}); }
    std::vector<std::string> errors;
};

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "brisk-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        dbPath = dir + "/settings.db";
    }
    void TearDown() override { fs::remove_all(dir); }

    std::vector<std::string> corruptCopies() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) {
            std::string name = e.path().filename().string();
            if (name.rfind("settings.db.corrupt-", 0) == 0) out.push_back(name);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string dir;
    std::string dbPath;
};

TEST_F(SettingsStoreTest, ValuesSurviveCloseAndReopen) {
    {
        SettingsStore store;
        ASSERT_TRUE(store.open(dbPath));
        EXPECT_TRUE(store.isPersistent());
        store.setIntegerForKey("coins", 50);
        store.setIntegerForKey("coins", 75);
        store.setIntegerForKey("min", INT_MIN);
        store.setIntegerForKey("max", INT_MAX);
        store.setBoolForKey("music", true);
        store.setBoolForKey("sound", false);
        store.setStringForKey("name", "糖果 'quoted' \"x\"");
        store.setStringForKey("blank", "");
        store.setIntegerForKey("gone", 1);
        store.removeKey("gone");
        store.removeKey("never-set");
    }
    SettingsStore store;
    ASSERT_TRUE(store.open(dbPath));
    EXPECT_EQ(store.getIntegerForKey("coins"), 75);
    EXPECT_EQ(store.getIntegerForKey("min"), INT_MIN);
    EXPECT_EQ(store.getIntegerForKey("max"), INT_MAX);
    EXPECT_TRUE(store.getBoolForKey("music"));
    EXPECT_FALSE(store.getBoolForKey("sound", true));
    EXPECT_EQ(store.getStringForKey("name"), "糖果 'quoted' \"x\"");
    EXPECT_TRUE(store.hasKey("blank"));
    EXPECT_EQ(store.getStringForKey("blank", "default"), "");
    EXPECT_FALSE(store.hasKey("gone"));
    EXPECT_EQ(store.getIntegerForKey("gone", -1), -1);
    EXPECT_EQ(store.getStringForKey("never-set", "fallback"), "fallback");
}

TEST_F(SettingsStoreTest, ReadsConvertBetweenKinds) {
    SettingsStore store;
    ASSERT_TRUE(store.open(dbPath));
    store.setStringForKey("s12", "12");
    store.setStringForKey("sTrue", "true");
    store.setStringForKey("sZero", "0");
    store.setStringForKey("sWord", "abc");
    store.setIntegerForKey("i7", 7);
    store.setIntegerForKey("i0", 0);
    store.setBoolForKey("bTrue", true);

    EXPECT_EQ(store.getIntegerForKey("s12"), 12);
    EXPECT_TRUE(store.getBoolForKey("s12"));
    EXPECT_TRUE(store.getBoolForKey("sTrue"));
    EXPECT_FALSE(store.getBoolForKey("sZero", true));
    EXPECT_EQ(store.getIntegerForKey("sWord", 5), 0);
    EXPECT_EQ(store.getStringForKey("i7"), "7");
    EXPECT_TRUE(store.getBoolForKey("i7"));
    EXPECT_FALSE(store.getBoolForKey("i0", true));
    EXPECT_EQ(store.getIntegerForKey("bTrue"), 1);
}

TEST_F(SettingsStoreTest, OpensTheWritableFolderLazily) {
    auto& files = engine::FileUtils::getInstance();
    files.setWritablePath(dir + "/profile");
    {
        SettingsStore store;
        store.setIntegerForKey("level", 3);
        EXPECT_EQ(store.path(), dir + "/profile/settings.db");
        EXPECT_TRUE(store.isPersistent());
        store.close();
        // A closed store comes back on the same file.
        EXPECT_EQ(store.getIntegerForKey("level"), 3);
    }
    files.setWritablePath("");
    EXPECT_TRUE(fs::exists(dir + "/profile/settings.db"));
}

TEST_F(SettingsStoreTest, UnopenableStoreKeepsValuesInMemory) {
    writeFile(dir + "/plainfile", "x");
    LogCapture log;
    SettingsStore store;
    EXPECT_FALSE(store.open(dir + "/plainfile/settings.db"));
    EXPECT_FALSE(store.isPersistent());
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("plainfile/settings.db"), std::string::npos);
    store.setIntegerForKey("coins", 9);
    store.setStringForKey("name", "n");
    EXPECT_EQ(store.getIntegerForKey("coins"), 9);
    EXPECT_EQ(store.getStringForKey("name"), "n");
    EXPECT_TRUE(store.hasKey("coins"));
    store.removeKey("coins");
    EXPECT_FALSE(store.hasKey("coins"));
    EXPECT_EQ(readFile(dir + "/plainfile"), "x");
}

struct GarbageCase {
    const char* label;
    std::string bytes;
};

TEST_F(SettingsStoreTest, GarbageFileIsMovedAsideAndAFreshStoreStarts) {
    std::string big;
    for (int i = 0; i < 20000; ++i) big += static_cast<char>((i * 7919) % 251);
    const GarbageCase cases[] = {
        {"short text", "this is not a database\n"},
        {"binary noise", big},
        {"sqlite header then noise", std::string("SQLite format 3\0", 16) + big},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
        writeFile(dbPath, c.bytes);
        writeFile(dbPath + "-wal", "wal noise");
        {
            LogCapture log;
            SettingsStore store;
            ASSERT_TRUE(store.open(dbPath));
            ASSERT_EQ(log.errors.size(), 1u);
            EXPECT_NE(log.errors[0].find(".corrupt-"), std::string::npos) << log.errors[0];
            EXPECT_FALSE(store.hasKey("anything"));
            store.setIntegerForKey("coins", 50);
        }
        // The file and its companions, under matching names and untouched.
        auto copies = corruptCopies();
        ASSERT_GE(copies.size(), 2u);
        EXPECT_EQ(readFile(dir + "/" + copies[0]), c.bytes);
        EXPECT_EQ(readFile(dir + "/" + copies[0] + "-wal"), "wal noise");
        for (const auto& copy : copies) {
            EXPECT_TRUE(copy == copies[0] || copy == copies[0] + "-wal" ||
                        copy == copies[0] + "-shm")
                << copy;
        }

        SettingsStore reopened;
        LogCapture log;
        ASSERT_TRUE(reopened.open(dbPath));
        EXPECT_TRUE(log.errors.empty());
        EXPECT_EQ(reopened.getIntegerForKey("coins"), 50);
    }
}

TEST_F(SettingsStoreTest, DatabaseFailingQuickCheckIsMovedAside) {
    {
        SettingsStore store;
        ASSERT_TRUE(store.open(dbPath));
        for (int i = 0; i < 2000; ++i) {
            store.setStringForKey("key" + std::to_string(i), std::string(40, 'v'));
        }
    }
    // Scribble over the leaf pages but keep page 1 (header, schema) and page 2 (the table's
    // root) intact, so the file opens and takes writes; only the integrity check can tell.
    std::string bytes = readFile(dbPath);
    ASSERT_GT(bytes.size(), 4u * 4096);
    for (size_t i = 2 * 4096; i < bytes.size(); i += 97) bytes[i] = static_cast<char>(0xA5);
    writeFile(dbPath, bytes);

    LogCapture log;
    SettingsStore store;
    ASSERT_TRUE(store.open(dbPath));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("corrupt"), std::string::npos) << log.errors[0];
    EXPECT_FALSE(store.hasKey("key1"));
    auto copies = corruptCopies();
    ASSERT_FALSE(copies.empty());
    EXPECT_EQ(readFile(dir + "/" + copies[0]), bytes);
}

// A child sets "k<i>" = i in a tight loop and acknowledges each set after it returned; the
// parent kills it at a different moment each round. Every acknowledged value must be there.
TEST_F(SettingsStoreTest, AcknowledgedValuesSurviveKill) {
    const int killAfter[] = {1, 57, 311};
    int next = 0;
    std::vector<int> acknowledged;
    for (int round : killAfter) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            SettingsStore store;
            if (!store.open(dbPath)) _exit(2);
            for (int i = next;; ++i) {
                store.setIntegerForKey("k" + std::to_string(i), i);
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
            }
        }
        close(fds[1]);
        int got = 0;
        int value;
        while (got < round && read(fds[0], &value, sizeof value) == sizeof value) {
            acknowledged.push_back(value);
            ++got;
        }
        ASSERT_EQ(got, round) << "writer stopped early";
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status));
        // Acknowledgements already in the pipe count too.
        while (read(fds[0], &value, sizeof value) == sizeof value) acknowledged.push_back(value);
        close(fds[0]);
        next = acknowledged.back() + 1;

        LogCapture log;
        SettingsStore store;
        ASSERT_TRUE(store.open(dbPath));
        EXPECT_TRUE(log.errors.empty());
        for (int i : acknowledged) {
            ASSERT_EQ(store.getIntegerForKey("k" + std::to_string(i), -1), i) << "lost k" << i;
        }
    }
    EXPECT_TRUE(corruptCopies().empty());
}

TEST_F(SettingsStoreTest, ConcurrentUseKeepsEveryValue) {
    SettingsStore store;
    ASSERT_TRUE(store.open(dbPath));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&store, t] {
            for (int i = 0; i < 50; ++i) {
                std::string key = "t" + std::to_string(t) + "_" + std::to_string(i);
                store.setIntegerForKey(key, i);
                store.getIntegerForKey(key);
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 50; ++i) {
            EXPECT_EQ(store.getIntegerForKey("t" + std::to_string(t) + "_" + std::to_string(i), -1),
                      i);
        }
    }
}

}  // namespace

// A store that cannot be written at start (read-only folder, full disk) still gives the values
// it holds; changes are kept for the session and the file is left as it was.
TEST_F(SettingsStoreTest, UnwritableStoreAtStartKeepsItsStoredValues) {
    enum class Fault { ReadOnlyFolder, FullDisk };
    for (Fault fault : {Fault::ReadOnlyFolder, Fault::FullDisk}) {
        SCOPED_TRACE(fault == Fault::ReadOnlyFolder ? "read-only folder" : "full disk");
        fs::remove_all(dir);
        fs::create_directories(dir);
        {
            SettingsStore store;
            ASSERT_TRUE(store.open(dbPath));
            store.setIntegerForKey("life", 4);
            store.setIntegerForKey("coins", 77);
        }
        const std::string before = readFile(dbPath);
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (fault == Fault::FullDisk) {
                // Every write that would grow a file fails as on a full disk.
                signal(SIGXFSZ, SIG_IGN);
                rlimit limit{0, 0};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
            } else if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
                _exit(11);  // root writes anywhere: the folder is only read-only for others
            }
            SettingsStore store;
            if (store.open(dbPath) || store.isPersistent()) _exit(12);
            if (store.getIntegerForKey("life", 5) != 4 || store.getIntegerForKey("coins", 50) != 77)
                _exit(13);
            store.setIntegerForKey("coins", 80);
            store.removeKey("life");
            if (store.getIntegerForKey("coins") != 80 || store.hasKey("life")) _exit(14);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        fs::permissions(dir, fs::perms::owner_all);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "10-11 setup, 12 opened writable, 13 stored values lost, "
               "14 changes not kept";
        EXPECT_EQ(readFile(dbPath), before) << "the store file changed";
        SettingsStore store;
        ASSERT_TRUE(store.open(dbPath));
        EXPECT_EQ(store.getIntegerForKey("coins"), 77);
    }
}
