/*
 * Puts a key-value store kept in an SQLite file through reopening, corruption, full disks, killed
 * writers and concurrent threads. Each test works in a temporary folder of its own. Results are
 * checked by reading through the store, and often by reading the file behind its back with
 * fileContents or readFile. A FullDiskVfs must be created before the store opens its file and must
 * outlive it, so it is declared first. Tests that kill a writer or change limits of the process do
 * so in a forked child, which leaves only through _exit or a signal.
 */
#include "engine/io/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "engine/base/log.h"
#include "engine/io/file_utils.h"

namespace fs = std::filesystem;
using engine::SettingsStore;

namespace {

// A missing file reads as an empty string, the same as an empty one.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so the bytes are flushed and the file closed before the function
// returns.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Collects error and info lines while it lives and drops other priorities. The sink holds a
// pointer to this object and there is one sink for the process, so two captures must not overlap.
struct LogCapture {
    LogCapture() {
        engine::setLogSink(
            [this](engine::LogPriority p, const std::string&, const std::string& line) {
                if (p == engine::LogPriority::Error) errors.push_back(line);
                if (p == engine::LogPriority::Info) infos.push_back(line);
            });
    }
    ~LogCapture() { engine::setLogSink({}); }
    std::vector<std::string> errors;
    std::vector<std::string> infos;
};

// SQLite's own file layer with one change while `full` is set: every write fails with
// SQLITE_FULL, what the unix layer answers when write() gives ENOSPC. Registered as the default
// while it lives, so the store under test writes through it.
class FullDiskVfs {
public:
    // Starts from a copy of the default layer, so calls such as delete or access go to the base
    // unchanged and only opening is replaced. SQLite allocates szOsFile bytes per file, which must
    // hold this class's header and the base layer's file behind it.
    FullDiskVfs() {
        base_ = sqlite3_vfs_find(nullptr);
        vfs_ = *base_;
        vfs_.zName = "brisk-full-disk";
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &FullDiskVfs::open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    // Registering the base layer again with the default flag makes it the default once more.
    // Connections opened through this layer must be closed by now, as they still point to vfs_.
    ~FullDiskVfs() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(base_, 1);
    }
    FullDiskVfs(const FullDiskVfs&) = delete;
    FullDiskVfs& operator=(const FullDiskVfs&) = delete;

    // Atomic because xWrite reads it on whichever thread the store is writing from.
    std::atomic<bool> full{false};

private:
    // SQLite sees only a sqlite3_file pointer, which is cast back to this type, so base has to
    // stay the first member.
    struct File {
        sqlite3_file base;
        FullDiskVfs* owner;
        sqlite3_file* real;  // the base layer's file, right after this one
    };
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                    int* outFlags) {
        auto* self = static_cast<FullDiskVfs*>(vfs->pAppData);
        auto* f = reinterpret_cast<File*>(file);
        f->owner = self;
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        // The base layer gets its own sqlite3_vfs and not the copy, whose pAppData points to this
        // object.
        int rc = self->base_->xOpen(self->base_, name, f->real, flags, outFlags);
        // SQLite calls xClose whenever pMethods is set, even after a failed open. It is therefore
        // set only when the base layer set its own, and left null otherwise.
        f->base.pMethods = f->real->pMethods ? &methods() : nullptr;
        return rc;
    }

    static const sqlite3_io_methods& methods() {
        static const sqlite3_io_methods m = [] {
            sqlite3_io_methods io{};
            // Version 3 tells SQLite that the table reaches as far as xFetch and xUnfetch, so
            // every entry up to them is filled in, and the base layer's files must offer them too.
            io.iVersion = 3;
            io.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
            io.xRead = [](sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
                return real(f)->pMethods->xRead(real(f), buf, n, at);
            };
            io.xWrite = [](sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
                // Only writes fail, and before the real file is touched; reads, locks, syncs and
                // truncation still go through, as on a disk that is merely full.
                if (reinterpret_cast<File*>(f)->owner->full) return SQLITE_FULL;
                return real(f)->pMethods->xWrite(real(f), buf, n, at);
            };
            io.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
                return real(f)->pMethods->xTruncate(real(f), size);
            };
            io.xSync = [](sqlite3_file* f, int flags) {
                return real(f)->pMethods->xSync(real(f), flags);
            };
            io.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
                return real(f)->pMethods->xFileSize(real(f), size);
            };
            io.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
            io.xUnlock = [](sqlite3_file* f, int l) {
                return real(f)->pMethods->xUnlock(real(f), l);
            };
            io.xCheckReservedLock = [](sqlite3_file* f, int* out) {
                return real(f)->pMethods->xCheckReservedLock(real(f), out);
            };
            io.xFileControl = [](sqlite3_file* f, int op, void* arg) {
                return real(f)->pMethods->xFileControl(real(f), op, arg);
            };
            io.xSectorSize = [](sqlite3_file* f) {
                return real(f)->pMethods->xSectorSize(real(f));
            };
            io.xDeviceCharacteristics = [](sqlite3_file* f) {
                return real(f)->pMethods->xDeviceCharacteristics(real(f));
            };
            io.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** p) {
                return real(f)->pMethods->xShmMap(real(f), page, size, extend, p);
            };
            io.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
            };
            io.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
            io.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
                return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
            };
            io.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** p) {
                return real(f)->pMethods->xFetch(real(f), at, n, p);
            };
            io.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
                return real(f)->pMethods->xUnfetch(real(f), at, p);
            };
            return io;
        }();
        return m;
    }

    sqlite3_vfs* base_ = nullptr;
    sqlite3_vfs vfs_{};
};

// What the store's file holds, read past the store (and past the full disk).
std::map<std::string, std::string> fileContents(const std::string& path) {
    std::map<std::string, std::string> out;
    sqlite3* db = nullptr;
    // Naming the unix layer goes around a FullDiskVfs that is the default at the moment. A file
    // that cannot be opened, or has no settings table, gives an empty map.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, "unix") == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &q, nullptr) ==
            SQLITE_OK) {
            // Each value is read as text, so a stored integer 50 comes back as "50". The column
            // pointers last only until the next step, hence the copies into strings.
            while (sqlite3_step(q) == SQLITE_ROW)
                out[reinterpret_cast<const char*>(sqlite3_column_text(q, 0))] =
                    reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
        }
        sqlite3_finalize(q);
    }
    // Runs after a failed open too, since SQLite can hand out a handle even then. The statement is
    // finalized first, because an open one would keep the connection from closing.
    sqlite3_close(db);
    return out;
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "brisk-settings-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in place, so it needs the string's
        // own buffer, and dir is taken from it only afterwards.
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
        // Sorted, a database copy comes before its own companions, because their names are its
        // name plus a suffix. Callers rely on this when they take copies[0] as the database.
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string dir;
    std::string dbPath;
};

// The first store is closed by the end of its block, so the second one can answer only from the
// file.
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
    // The default is the opposite of the stored value, so a lost key cannot pass for a stored
    // false.
    EXPECT_FALSE(store.getBoolForKey("sound", true));
    EXPECT_EQ(store.getStringForKey("name"), "糖果 'quoted' \"x\"");
    EXPECT_TRUE(store.hasKey("blank"));
    // A stored empty string counts as a value: the default is for missing keys only.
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
    // The key exists but its text is no number, so the answer is 0 and not the default of 5.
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
        // No open() was called: the first access opens settings.db in the writable folder by
        // itself.
        store.setIntegerForKey("level", 3);
        EXPECT_EQ(store.path(), dir + "/profile/settings.db");
        EXPECT_TRUE(store.isPersistent());
        store.close();
        // A closed store comes back on the same file.
        EXPECT_EQ(store.getIntegerForKey("level"), 3);
    }
    // The writable path belongs to the whole process, so it is put back for the tests that follow.
    // The store is already closed here.
    files.setWritablePath("");
    EXPECT_TRUE(fs::exists(dir + "/profile/settings.db"));
}

TEST_F(SettingsStoreTest, UnopenableStoreKeepsValuesInMemory) {
    // A regular file stands where the path needs a folder, so the open fails whatever rights the
    // user has, root included.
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

// A new store has no file until a value is stored; a draft left by a session that ended before
// that (killed while laying it out) is nobody's store: it is dropped without a word.
TEST_F(SettingsStoreTest, ANewStoreHasNoFileUntilItsFirstWrite) {
    // Leftovers under the draft's name and its journal's; opening the store has to clear both
    // away.
    writeFile(dbPath + ".new", "half a draft");
    writeFile(dbPath + ".new-journal", "noise");
    LogCapture log;
    {
        SettingsStore store;
        ASSERT_TRUE(store.open(dbPath));
        EXPECT_TRUE(store.isPersistent());
        EXPECT_FALSE(store.hasKey("coins"));
        EXPECT_EQ(store.getIntegerForKey("coins", 7), 7);
    }
    EXPECT_TRUE(fs::is_empty(dir)) << "a store never written leaves nothing behind";
    {
        SettingsStore store;
        ASSERT_TRUE(store.open(dbPath));
        // Declared after the store, so it is destroyed first and its values are committed while
        // the store is still open.
        SettingsStore::Batch batch(store);
        store.setIntegerForKey("coins", 50);
        store.setStringForKey("name", "n");
        EXPECT_FALSE(fs::exists(dbPath)) << "a batch is stored when it ends";
    }
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"settings.db"}) << "no draft or companion left";
    EXPECT_EQ(fileContents(dbPath),
              (std::map<std::string, std::string>{{"coins", "50"}, {"name", "n"}}));
    // An empty file is a store that was never written: its first commit takes its place.
    const std::string empty = dir + "/empty.db";
    writeFile(empty, "");
    {
        SettingsStore store;
        ASSERT_TRUE(store.open(empty));
        store.setIntegerForKey("life", 5);
    }
    EXPECT_EQ(fileContents(empty), (std::map<std::string, std::string>{{"life", "5"}}));
    EXPECT_TRUE(log.errors.empty());
    EXPECT_TRUE(corruptCopies().empty());
}

// The disk is full when a new store takes its first values: they are kept in memory and said
// once, no store file appears, and the next write once there is space stores them all.
TEST_F(SettingsStoreTest, FirstWriteOnAFullDiskIsStoredWithTheNextOne) {
    FullDiskVfs vfs;
    LogCapture log;
    SettingsStore store;
    ASSERT_TRUE(store.open(dbPath));
    // Set only after open(), which has created no file yet, so the first write is what meets the
    // full disk.
    vfs.full = true;
    store.setIntegerForKey("coins", 50);
    store.setIntegerForKey("life", 4);
    EXPECT_EQ(store.getIntegerForKey("coins"), 50);
    EXPECT_FALSE(store.isPersistent());
    EXPECT_FALSE(fs::exists(dbPath));
    // Two writes failed, but the outage is reported once.
    ASSERT_EQ(log.errors.size(), 1u);
    vfs.full = false;
    // This key was only ever held in memory. Removing it is the write that succeeds, and it takes
    // the held coins along while life never reaches the file.
    store.removeKey("life");
    EXPECT_TRUE(store.isPersistent());
    EXPECT_EQ(fileContents(dbPath), (std::map<std::string, std::string>{{"coins", "50"}}));
    store.setIntegerForKey("coins", 60);
    EXPECT_EQ(fileContents(dbPath).at("coins"), "60");
    EXPECT_EQ(log.errors.size(), 1u);
}

struct GarbageCase {
    const char* label;
    std::string bytes;
};

TEST_F(SettingsStoreTest, GarbageFileIsMovedAsideAndAFreshStoreStarts) {
    std::string big;
    // Noise from a formula, so each run gets the same 20000 bytes, with values from 0 to 250.
    for (int i = 0; i < 20000; ++i) big += static_cast<char>((i * 7919) % 251);
    // The third case passes the length 16 explicitly, because the header text ends in a zero byte
    // that a plain C string would lose.
    const GarbageCase cases[] = {
        {"short text", "this is not a database\n"},
        {"binary noise", big},
        {"sqlite header then noise", std::string("SQLite format 3\0", 16) + big},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Empties the folder so that copies from the previous case are not counted in this one.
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
        // A shared-memory companion may turn up but is not required; any other name would mean
        // that the companions were not renamed to match.
        for (const auto& copy : copies) {
            EXPECT_TRUE(copy == copies[0] || copy == copies[0] + "-wal" ||
                        copy == copies[0] + "-shm")
                << copy;
        }

        // The fresh store must be an ordinary one: it opens again without an error and has kept
        // its value.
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
        // 2000 values of 40 bytes are at least 80000 bytes, about 20 pages of 4096, so there are
        // plenty of leaf pages to damage.
        for (int i = 0; i < 2000; ++i) {
            store.setStringForKey("key" + std::to_string(i), std::string(40, 'v'));
        }
    }
    // Scribble over the leaf pages but keep page 1 (header, schema) and page 2 (the table's
    // root) intact, so the file opens and takes writes; only the integrity check can tell.
    std::string bytes = readFile(dbPath);
    ASSERT_GT(bytes.size(), 4u * 4096);
    // Starts at offset 8192, where page 3 begins. A step of 97 bytes hits every later page about
    // 42 times.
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
    // The copy must hold the damaged bytes exactly, so nothing may have been repaired or written
    // before the file was moved.
    EXPECT_EQ(readFile(dir + "/" + copies[0]), bytes);
}

// A child sets "k<i>" = i in a tight loop and acknowledges each set after it returned; the
// parent kills it at a different moment each round. Every acknowledged value must be there.
TEST_F(SettingsStoreTest, AcknowledgedValuesSurviveKill) {
    // How many acknowledgements the parent waits for in each round before it kills the child.
    const int killAfter[] = {1, 57, 311};
    int next = 0;
    std::vector<int> acknowledged;
    for (int round : killAfter) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child never leaves this block: its loop ends by _exit or by the kill. _exit also
        // keeps it from running the test program's own exit handlers.
        if (child == 0) {
            close(fds[0]);
            SettingsStore store;
            if (!store.open(dbPath)) _exit(2);
            for (int i = next;; ++i) {
                store.setIntegerForKey("k" + std::to_string(i), i);
                // Written only after the set has returned, so a number in the pipe is a promise
                // that the value is already in the file.
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
            }
        }
        // With the parent's copy of the write end closed, the reads below see the end of the pipe
        // once the child is dead instead of waiting forever.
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
        // The next round goes on after the last acknowledged key. A key that was set but not yet
        // acknowledged is simply set again to the same number.
        next = acknowledged.back() + 1;

        LogCapture log;
        SettingsStore store;
        ASSERT_TRUE(store.open(dbPath));
        EXPECT_TRUE(log.errors.empty());
        // Goes over the values of all rounds so far, so a later crash must not lose what an
        // earlier one left. The default of -1 tells a lost k0 from its stored 0.
        for (int i : acknowledged) {
            ASSERT_EQ(store.getIntegerForKey("k" + std::to_string(i), -1), i) << "lost k" << i;
        }
    }
    EXPECT_TRUE(corruptCopies().empty());
}

// The disk fills up while the store is open: reads give what was set, the file keeps its last
// committed values, one line says so; the first write after space is back stores everything
// held, batches whole. Threads write batches of two keys meanwhile.
TEST_F(SettingsStoreTest, FullDiskMidSessionHoldsChangesUntilAWriteSucceeds) {
    FullDiskVfs vfs;
    LogCapture log;
    SettingsStore store;
    ASSERT_TRUE(store.open(dbPath));
    store.setIntegerForKey("coins", 50);
    store.setIntegerForKey("life", 5);
    // Taken before the disk fills, as the state the file must still show after the outage.
    const auto good = fileContents(dbPath);
    ASSERT_EQ(good.at("coins"), "50");

    vfs.full = true;
    // Both keys of a thread always get the same number within one batch, so a batch stored in part
    // would show as a and b differing.
    auto writeBatches = [&store](int thread, int from, int to) {
        for (int i = from; i < to; ++i) {
            SettingsStore::Batch batch(store);
            store.setIntegerForKey("a" + std::to_string(thread), i);
            store.setIntegerForKey("b" + std::to_string(thread), i);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) threads.emplace_back(writeBatches, t, 0, 40);
    for (int i = 0; i < 20; ++i) store.setIntegerForKey("coins", 50 - i);
    store.removeKey("life");
    for (auto& th : threads) th.join();

    // The last of the twenty writes is 50 - 19 = 31, and no other thread touches this key.
    EXPECT_EQ(store.getIntegerForKey("coins"), 31);
    EXPECT_FALSE(store.hasKey("life"));
    EXPECT_EQ(store.getIntegerForKey("a2"), 39);
    EXPECT_FALSE(store.isPersistent());
    EXPECT_EQ(fileContents(dbPath), good) << "the file keeps its last committed values";
    ASSERT_EQ(log.errors.size(), 1u) << "one line for the whole outage";
    EXPECT_NE(log.errors[0].find("kept in memory"), std::string::npos) << log.errors[0];

    vfs.full = false;
    // The joined threads are dropped so that the next loop joins only the new ones.
    threads.clear();
    for (int t = 0; t < 3; ++t) threads.emplace_back(writeBatches, t, 40, 60);
    for (auto& th : threads) th.join();
    EXPECT_TRUE(store.isPersistent());
    auto stored = fileContents(dbPath);
    // Nobody has written coins since the outage. The 31 and the removal of life were held in
    // memory and went out with a later batch.
    EXPECT_EQ(stored["coins"], "31");
    EXPECT_EQ(stored.count("life"), 0u);
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(stored["a" + std::to_string(t)], "59");
        EXPECT_EQ(stored["b" + std::to_string(t)], "59");
    }
    EXPECT_EQ(log.errors.size(), 1u);
    ASSERT_EQ(log.infos.size(), 1u);
    EXPECT_NE(log.infos[0].find("works again"), std::string::npos) << log.infos[0];
}

// A batch is all or nothing in the file, also when the writer is killed in the middle of it.
TEST_F(SettingsStoreTest, BatchIsCommittedWholeOrNotAtAll) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        SettingsStore store;
        if (!store.open(dbPath)) _exit(2);
        for (int i = 1;; ++i) {
            {
                SettingsStore::Batch batch(store);
                store.setIntegerForKey("coins", 100 - i);
                // In rounds 1 and 2 the number is sent after the batch has ended; in round 3 it is
                // sent from inside the open batch, so the parent knows the child is in the middle
                // of it.
                if (i == 3 && write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
                if (i == 3) pause();  // killed here: the price set, the purchase not yet
                store.setIntegerForKey("lives", i);
            }
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
        }
    }
    close(fds[1]);
    int seen = 0, value;
    // Reads acknowledgements until 3 arrives; the end of the pipe also stops the loop and leaves
    // seen below 3.
    while (read(fds[0], &value, sizeof value) == sizeof value && (seen = value) < 3) {
    }
    ASSERT_EQ(seen, 3) << "the writer stopped early";
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(fds[0]);
    SettingsStore store;
    ASSERT_TRUE(store.open(dbPath));
    // Round 2 is the last whole batch: 100 - 2 = 98 coins and 2 lives. The 97 set in round 3 must
    // not show.
    EXPECT_EQ(store.getIntegerForKey("coins"), 98);
    EXPECT_EQ(store.getIntegerForKey("lives"), 2);
}

// Values are read from the file once and kept: every later change, whichever way it went, is
// what the next read gives.
TEST_F(SettingsStoreTest, AValueReadOnceFollowsEveryLaterChange) {
    FullDiskVfs vfs;
    LogCapture log;
    SettingsStore store;
    ASSERT_TRUE(store.open(dbPath));
    store.setIntegerForKey("coins", 50);
    EXPECT_EQ(store.getIntegerForKey("coins"), 50);
    // Remembering that a key is missing must not hide the set that follows on the next line.
    EXPECT_FALSE(store.hasKey("sound"));  // a key the file lacks is known too
    store.setBoolForKey("sound", false);
    store.setIntegerForKey("coins", 60);
    EXPECT_FALSE(store.getBoolForKey("sound", true));
    EXPECT_EQ(store.getIntegerForKey("coins"), 60);
    {
        SettingsStore::Batch batch(store);
        store.setIntegerForKey("coins", 70);
        // Inside the batch a read already gives the new value, although nothing is committed yet.
        EXPECT_EQ(store.getIntegerForKey("coins"), 70);
    }
    EXPECT_EQ(store.getIntegerForKey("coins"), 70);
    store.removeKey("coins");
    EXPECT_EQ(store.getIntegerForKey("coins", -1), -1);
    // While the disk is full, and once it takes writes again.
    vfs.full = true;
    store.setIntegerForKey("coins", 80);
    EXPECT_EQ(store.getIntegerForKey("coins"), 80);
    vfs.full = false;
    // Writes another key, and the held coins have to be stored with it.
    store.setIntegerForKey("lives", 3);
    EXPECT_EQ(store.getIntegerForKey("coins"), 80);
    EXPECT_EQ(fileContents(dbPath).at("coins"), "80");
    // Another file: its own values, none of the first one's.
    ASSERT_TRUE(store.open(dir + "/other.db"));
    // Opening another file on the same object must drop all that was remembered, the known missing
    // keys as well as the values.
    EXPECT_EQ(store.getIntegerForKey("coins", -1), -1);
    EXPECT_TRUE(store.getBoolForKey("sound", true));
    ASSERT_TRUE(store.open(dbPath));
    EXPECT_EQ(store.getIntegerForKey("coins"), 80);
    EXPECT_EQ(store.getIntegerForKey("lives"), 3);
}

TEST_F(SettingsStoreTest, ConcurrentUseKeepsEveryValue) {
    SettingsStore store;
    ASSERT_TRUE(store.open(dbPath));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&store, t] {
            for (int i = 0; i < 50; ++i) {
                // The thread number is part of the key, so the 4 threads write 200 different keys
                // and none overwrites another's.
                std::string key = "t" + std::to_string(t) + "_" + std::to_string(i);
                store.setIntegerForKey(key, i);
                // The result is not looked at; the read is there to mix reads with the writes of
                // the other threads.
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
        // Everyone may read and enter but nobody may write. The rights for others matter when the
        // child gives up root, as it must still be able to reach the file.
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec);
        // The file size limit and the change of user cannot be taken back within a process, so
        // they are confined to a child, which reports through its exit code.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (fault == Fault::FullDisk) {
                // Every write that would grow a file fails as on a full disk.
                signal(SIGXFSZ, SIG_IGN);
                // With SIGXFSZ ignored, a write beyond the limit returns an error; by default the
                // signal would end the child.
                rlimit limit{0, 0};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
            } else if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
                // The group is changed before the user, because after setuid the process would no
                // longer have the right to do it.
                _exit(11);  // root writes anywhere: the folder is only read-only for others
            }
            SettingsStore store;
            if (store.open(dbPath) || store.isPersistent()) _exit(12);
            // The defaults 5 and 50 differ from the stored 4 and 77, so falling back to them
            // cannot pass for reading the file.
            if (store.getIntegerForKey("life", 5) != 4 || store.getIntegerForKey("coins", 50) != 77)
                _exit(13);
            store.setIntegerForKey("coins", 80);
            store.removeKey("life");
            if (store.getIntegerForKey("coins") != 80 || store.hasKey("life")) _exit(14);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // Writing is allowed again before anything can fail below; otherwise neither the next
        // round nor TearDown could delete the folder's contents.
        fs::permissions(dir, fs::perms::owner_all);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "10-11 setup, 12 opened writable, 13 stored values lost, "
               "14 changes not kept";
        EXPECT_EQ(readFile(dbPath), before) << "the store file changed";
        SettingsStore store;
        ASSERT_TRUE(store.open(dbPath));
        // The 80 the child set lived only in its session, so the file still gives 77.
        EXPECT_EQ(store.getIntegerForKey("coins"), 77);
    }
}
