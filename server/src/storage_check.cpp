#include "storage_check.h"

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "storage.h"

namespace service {
namespace {

StorageCheck unusable(const std::string& why) {
    return {false, why};
}

// Reads through the service's own storage code, so a file it cannot use is found as it would be.
StorageCheck readable(Storage* storage, const std::string& error, const std::string& what) {
    if (!storage) return unusable(what + ": " + error);
    if (!storage->healthy()) return unusable(what + ": does not answer");
    if (!storage->config()) return unusable(what + ": cannot be read");
    return {true, what};
}

}  // namespace

StorageCheck checkSqliteStorage(const std::string& path) {
    namespace fs = std::filesystem;
    const std::string what = "sqlite " + path;
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        fs::path folder = fs::path(path).parent_path();
        if (folder.empty()) folder = ".";
        if (!fs::is_directory(folder, ec)) return unusable(what + ": no folder " + folder.string());
        if (access(folder.c_str(), W_OK | X_OK) != 0)
            return unusable(what + ": the folder " + folder.string() + " is not writable");
        return {true, what + " (made at the first start)"};
    }
    if (!fs::is_regular_file(path, ec)) return unusable(what + ": not a file");

    std::string error;
    std::unique_ptr<Storage> storage = openSqliteStorage(path, error);
    StorageCheck read = readable(storage.get(), error, what);
    if (!read.usable) return read;
    storage.reset();

    // SQLite opens a file it may not write read-only without a word; a write transaction shows it,
    // and also a folder where the journal cannot be made.
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    StorageCheck result{true, what};
    if (rc != SQLITE_OK) {
        result = unusable(what + ": " + sqlite3_errstr(rc));
    } else if (sqlite3_db_readonly(db, "main") == 1) {
        result = unusable(what + ": read-only");
    } else {
        sqlite3_busy_timeout(db, 5000);
        char* message = nullptr;
        rc = sqlite3_exec(db, "BEGIN IMMEDIATE; ROLLBACK;", nullptr, nullptr, &message);
        if (rc != SQLITE_OK)
            result = unusable(what + ": cannot write: " + (message ? message : sqlite3_errstr(rc)));
        sqlite3_free(message);
    }
    sqlite3_close(db);
    return result;
}

StorageCheck checkPostgresStorage(const std::string& conninfo) {
    std::string error;
    std::unique_ptr<Storage> storage = openPostgresStorage(conninfo, 1, error);
    // The connection string may hold a password: never repeat it.
    return readable(storage.get(), error, "postgres");
}

}  // namespace service
