// `brisk-service check`: usable stores pass on both backends; missing folders, folders, files
// that are no database and unreachable databases are refused with a reason, and the command
// line takes exactly one storage.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "command_line.h"
#include "service_harness.h"
#include "storage_check.h"

namespace service::testing {
namespace {

// Each row pairs a path with the verdict and a fragment the message must contain, so the rest of
// the wording stays free to change.
TEST(StorageCheckTest, SqliteFilesAndFolders) {
    StorageUnderTest store;
    std::string error;
    ASSERT_TRUE(store.create("sqlite", error)) << error;
    const std::string dir = store.folder();
    {
        std::ofstream junk(dir + "/junk.db");
        junk << "this is not a database, not even close to one, but long enough to be read";
    }
    // Opening the store is what puts real.db on disk for the first row.
    ASSERT_TRUE(openSqliteStorage(dir + "/real.db", error)) << error;

    struct Case {
        std::string path;
        bool usable;
        std::string says;
    };
    // new.db passes although it is absent, because its folder exists; none/new.db fails because
    // its folder does not. The last row asks only for the file name and a colon, leaving the
    // reason itself unpinned.
    const Case cases[] = {
        {dir + "/real.db", true, "sqlite " + dir + "/real.db"},
        {dir + "/new.db", true, "made at the first start"},
        {dir + "/none/new.db", false, "no folder"},
        {dir, false, "not a file"},
        {dir + "/junk.db", false, "junk.db: "},
    };
    for (const Case& c : cases) {
        StorageCheck check = checkSqliteStorage(c.path);
        EXPECT_EQ(check.usable, c.usable) << c.path << ": " << check.message;
        EXPECT_NE(check.message.find(c.says), std::string::npos) << check.message;
    }
    // The check makes nothing: a missing file stays missing.
    EXPECT_NE(access((dir + "/new.db").c_str(), F_OK), 0);
}

// Root writes read-only files, so as root the check runs in a child that has become an ordinary
// user (nobody) and owns the folder.
TEST(StorageCheckTest, ReadOnlySqliteFileIsRefused) {
    StorageUnderTest store;
    std::string error;
    ASSERT_TRUE(store.create("sqlite", error)) << error;
    const std::string path = store.folder() + "/service.db";
    ASSERT_TRUE(openSqliteStorage(path, error)) << error;
    // The mode changes only after the store has been made, since creating it needs write access.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    if (geteuid() != 0) {
        StorageCheck check = checkSqliteStorage(path);
        EXPECT_FALSE(check.usable);
        EXPECT_NE(check.message.find("read-only"), std::string::npos) << check.message;
        return;
    }
    const uid_t nobody = 65534;
    // Folder and file both change hands, so that a refusal comes from the 0444 mode and not from a
    // folder the new user cannot write to.
    ASSERT_EQ(chown(store.folder().c_str(), nobody, nobody), 0);
    ASSERT_EQ(chown(path.c_str(), nobody, nobody), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once setuid has given up root, setgid would no longer be
        // permitted. _exit ends the child without running destructors, so its copy of `store`
        // cleans up nothing the parent still uses.
        if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(3);
        StorageCheck check = checkSqliteStorage(path);
        // A failed EXPECT in the child would not reach the parent's results, so the verdict
        // travels as the exit status.
        _exit(check.usable ? 1 : check.message.find("read-only") == std::string::npos ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS means something only after a normal exit; a child killed by a signal fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: taken as usable, 2: refused without saying read-only, 3: could not drop root";
}

TEST(StorageCheckTest, PostgresDatabaseAndAnUnreachableOne) {
    StorageUnderTest store;
    std::string error;
    ASSERT_TRUE(store.create("postgres", error)) << error;
    std::vector<std::string> flags = store.flags();
    // Guards the index below: the second flag is the connection string.
    ASSERT_EQ(flags.size(), 2u);
    StorageCheck good = checkPostgresStorage(flags[1]);
    EXPECT_TRUE(good.usable) << good.message;

    // A host that starts with a slash is a socket folder to libpq, so this fails without any
    // network. The password is there only to be searched for in the message.
    StorageCheck bad =
        checkPostgresStorage("host=/nonexistent-socket-dir dbname=x password=hunter2");
    EXPECT_FALSE(bad.usable);
    EXPECT_EQ(bad.message.find("hunter2"), std::string::npos) << bad.message;
}

TEST(StorageCheckTest, CommandLineTakesExactlyOneStorage) {
    EXPECT_EQ(parseCommandLine({"check", "--sqlite", "a.db"}).kind, ParsedCommand::Kind::Check);
    EXPECT_EQ(parseCommandLine({"check", "--postgres", "dbname=x"}).kind,
              ParsedCommand::Kind::Check);
    // No storage, two storages, and a port beside a valid storage. The first element spells out
    // its type because a list of bare braces gives the loop nothing to deduce from.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"check"},
          {"check", "--sqlite", "a.db", "--postgres", "dbname=x"},
          {"check", "--sqlite", "a.db", "--port", "1"}}) {
        EXPECT_EQ(parseCommandLine(args).kind, ParsedCommand::Kind::Invalid) << args.size();
    }
}

}  // namespace
}  // namespace service::testing
