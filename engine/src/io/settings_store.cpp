#include "engine/io/settings_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/base/log.h"
#include "engine/io/file_utils.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr const char* kTag = "SettingsStore";

bool isCorruptionCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// A new file is only durable once its directory entry is; SQLite syncs the folder for its WAL
// but not for the main file it creates.
void syncParentFolder(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    if (parent.empty()) parent = ".";
    int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Where a new store is laid out until its first write is stored.
std::string draftPath(const std::string& path) {
    return path + ".new";
}

// A draft left by a session that ended before its first write was stored holds nothing the
// game was told is stored.
void removeDraftFiles(const std::string& draft) {
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(draft + suffix, ec);
}

bool isEmptyFile(const std::string& path) {
    std::error_code ec;
    return fs::file_size(path, ec) == 0 && !ec;
}

// The draft takes the store's name, unless a store appeared there meanwhile; an empty file
// there is a store that was never written.
bool giveDraftTheStoresName(const std::string& draft, const std::string& path, std::string& why) {
    int rc = ::renameat2(AT_FDCWD, draft.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    int err = rc == 0 ? 0 : errno;
    if (err == EINVAL || err == ENOSYS) {
        // A file system without the flag.
        std::error_code ec;
        err = EEXIST;
        if (!fs::exists(path, ec)) err = std::rename(draft.c_str(), path.c_str()) == 0 ? 0 : errno;
    }
    if (err == EEXIST && isEmptyFile(path))
        err = std::rename(draft.c_str(), path.c_str()) == 0 ? 0 : errno;
    if (err == 0) return true;
    why = err == EEXIST ? "another store file appeared"
                        : std::string("rename: ") + std::strerror(err);
    return false;
}

// An existing store file must carry SQLite's header and hold at least one page (512 bytes is
// the smallest page). An empty file is a new database, unless a WAL sits beside it: ours never
// writes a WAL before page 1 exists, so that pair is not ours to trust.
bool headerLooksValid(const std::string& path, std::string& why) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec) return true;  // let SQLite report what is wrong with it
    if (size == 0) {
        auto walSize = fs::file_size(path + "-wal", ec);
        if (!ec && walSize > 0) {
            why = "empty file with a WAL beside it";
            return false;
        }
        return true;
    }
    char header[16] = {};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return true;
    size_t n = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    if (size < 512 || n != sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0) {
        why = "not an SQLite database";
        return false;
    }
    return true;
}

Value columnValue(sqlite3_stmt* stmt, int col) {
    switch (sqlite3_column_type(stmt, col)) {
        case SQLITE_INTEGER:
            return Value(static_cast<int64_t>(sqlite3_column_int64(stmt, col)));
        case SQLITE_FLOAT:
            return Value(sqlite3_column_double(stmt, col));
        case SQLITE_NULL:
            return Value();
        default: {
            const unsigned char* text = sqlite3_column_text(stmt, col);
            int n = sqlite3_column_bytes(stmt, col);
            return Value(std::string(text ? reinterpret_cast<const char*>(text) : "",
                                     static_cast<size_t>(n)));
        }
    }
}

}  // namespace

SettingsStore::~SettingsStore() {
    closeLocked();
}

void SettingsStore::closeLocked() {
    // A last try for changes held since writes failed.
    if (state_ == State::Open) flushLocked();
    writeFailing_ = false;
    fileValues_.clear();
    closeDatabaseLocked();
    // A new store that was never written leaves no file behind.
    if (unpublished_) removeDraftFiles(draftPath(path_));
    unpublished_ = false;
    state_ = State::Closed;
}

void SettingsStore::closeDraftLocked() {
    closeDatabaseLocked();
    removeDraftFiles(draftPath(path_));
}

void SettingsStore::closeDatabaseLocked() {
    sqlite3_finalize(get_);
    sqlite3_finalize(set_);
    sqlite3_finalize(remove_);
    get_ = set_ = remove_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

void SettingsStore::ensureOpenLocked() {
    if (state_ != State::Closed) return;
    openLocked(path_.empty() ? FileUtils::getInstance().getWritablePath() + "settings.db" : path_);
}

bool SettingsStore::openLocked(const std::string& path) {
    path_ = path;
    std::string why;
    OpenResult result = tryOpenLocked(path, why);
    if (result == OpenResult::Corrupt) {
        closeLocked();
        std::string aside = moveAsideLocked(path);
        if (aside.empty()) {
            ELOGE(kTag,
                  "%s is corrupt (%s) and cannot be moved aside; settings are kept in "
                  "memory for this session",
                  path.c_str(), why.c_str());
            state_ = State::Memory;
            return false;
        }
        ELOGE(kTag, "%s is corrupt (%s); moved aside to %s, starting a fresh store", path.c_str(),
              why.c_str(), aside.c_str());
        result = tryOpenLocked(path, why);
    }
    if (result != OpenResult::Ok) {
        closeLocked();
        if (tryOpenReadOnlyLocked(path)) {
            ELOGE(kTag,
                  "cannot write %s (%s); its values are read, changes are kept in memory for "
                  "this session",
                  path.c_str(), why.c_str());
            state_ = State::ReadOnly;
            return false;
        }
        ELOGE(kTag, "cannot open %s (%s); settings are kept in memory for this session",
              path.c_str(), why.c_str());
        state_ = State::Memory;
        return false;
    }
    state_ = State::Open;
    return true;
}

SettingsStore::OpenResult SettingsStore::tryOpenLocked(const std::string& path, std::string& why) {
    closeLocked();
    std::error_code ec;
    bool existed = fs::exists(path, ec);
    // SQLite quietly deletes a -wal next to a file it cannot read as a database, so such files
    // are recognised here, before SQLite sees them, and moved aside with their companions.
    if (existed && !headerLooksValid(path, why)) return OpenResult::Corrupt;
    // No file, or one that was never written (headerLooksValid lets an empty one through only
    // without a WAL): nothing to check or keep.
    if (!existed || isEmptyFile(path))
        return openDraftLocked(why) ? OpenResult::Ok : OpenResult::Failed;
    return openFileLocked(path, why);
}

SettingsStore::OpenResult SettingsStore::openFileLocked(const std::string& path, std::string& why) {
    int rc =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        return isCorruptionCode(rc) ? OpenResult::Corrupt : OpenResult::Failed;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);
    // Until the file has passed the check, closing must not checkpoint the WAL into it (that
    // would change a file we are about to keep aside as it was).
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    auto fail = [&](int code) {
        why = sqlite3_errmsg(db_);
        return isCorruptionCode(code) ? OpenResult::Corrupt : OpenResult::Failed;
    };

    // quick_check first: it reads every page, so a file that is not a database or has broken
    // pages is caught before we write anything into it.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    std::string verdict;
    while ((rc = sqlite3_step(check)) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(check, 0);
        if (verdict.empty() && t) verdict = reinterpret_cast<const char*>(t);
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_DONE) return fail(rc);
    if (verdict != "ok") {
        why = "quick_check: " + verdict;
        return OpenResult::Corrupt;
    }

    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;";
    char* err = nullptr;
    rc = sqlite3_exec(db_, setup, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        why = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        return isCorruptionCode(rc) ? OpenResult::Corrupt : OpenResult::Failed;
    }
    // journal_mode can silently stay something else (e.g. on a file system without shared
    // memory); we still run, but say so.
    sqlite3_stmt* mode = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode", -1, &mode, nullptr) == SQLITE_OK &&
        sqlite3_step(mode) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(mode, 0);
        std::string m = t ? reinterpret_cast<const char*>(t) : "";
        if (m != "wal") ELOGW(kTag, "%s: journal mode is '%s', not WAL", path.c_str(), m.c_str());
    }
    sqlite3_finalize(mode);

    if (!prepareStatementsLocked(why)) return OpenResult::Failed;
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return OpenResult::Ok;
}

bool SettingsStore::prepareStatementsLocked(std::string& why) {
    const struct {
        const char* sql;
        sqlite3_stmt** stmt;
    } statements[] = {
        {"SELECT value FROM settings WHERE key = ?1", &get_},
        {"INSERT INTO settings(key, value) VALUES(?1, ?2) "
         "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
         &set_},
        {"DELETE FROM settings WHERE key = ?1", &remove_},
    };
    for (const auto& s : statements) {
        if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr) !=
            SQLITE_OK) {
            why = sqlite3_errmsg(db_);
            return false;
        }
    }
    return true;
}

bool SettingsStore::openDraftLocked(std::string& why) {
    const std::string draft = draftPath(path_);
    removeDraftFiles(draft);
    int rc =
        sqlite3_open_v2(draft.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db_, 1);
        // Nothing in the draft counts as stored before it is published, so it needs no sync and
        // no journal on disk; the journal in memory still rolls a failed commit back.
        rc = sqlite3_exec(
            db_,
            "PRAGMA synchronous=OFF;"
            "PRAGMA journal_mode=MEMORY;"
            "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;",
            nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) why = sqlite3_errmsg(db_);
    } else {
        why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    }
    if (rc == SQLITE_OK && prepareStatementsLocked(why)) {
        unpublished_ = true;
        return true;
    }
    closeDraftLocked();
    return false;
}

bool SettingsStore::publishDraftLocked(std::string& why) {
    const std::string draft = draftPath(path_);
    // The file is in WAL mode from the moment it has the store's name.
    if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        why = sqlite3_errmsg(db_);
        return false;
    }
    sqlite3_finalize(get_);
    sqlite3_finalize(set_);
    sqlite3_finalize(remove_);
    get_ = set_ = remove_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
    // The first commit's one sync: the whole file, before its name makes it the store.
    int fd = ::open(draft.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 || ::fdatasync(fd) != 0) {
        why = draft + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    ::close(fd);
    if (!giveDraftTheStoresName(draft, path_, why)) return false;
    unpublished_ = false;
    syncParentFolder(path_);
    // Stored; from here on the file is opened as any existing store.
    std::string reopenWhy;
    if (openFileLocked(path_, reopenWhy) != OpenResult::Ok) {
        closeDatabaseLocked();
        ELOGE(kTag, "cannot reopen %s (%s); settings are kept in memory for this session",
              path_.c_str(), reopenWhy.c_str());
        state_ = State::Memory;
    }
    return true;
}

// A store that cannot take writes may still hold the player's values. A WAL beside it holds
// the latest of them and needs the shared-memory file SQLite keeps with it; without a WAL the
// file is complete on its own and is read as immutable (no locks, no companion files).
bool SettingsStore::tryOpenReadOnlyLocked(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    std::string why;
    if (!headerLooksValid(path, why)) return false;
    std::string uri = "file:";
    for (char c : fs::absolute(path, ec).string()) {
        if (c == '%' || c == '?' || c == '#') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            uri += hex;
        } else {
            uri += c;
        }
    }
    auto walSize = fs::file_size(path + "-wal", ec);
    bool hasWal = !ec && walSize > 0;
    if (!hasWal) uri += "?immutable=1";
    int rc = sqlite3_open_v2(uri.c_str(), &db_,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v3(db_, "SELECT value FROM settings WHERE key = ?1", -1,
                                SQLITE_PREPARE_PERSISTENT, &get_, nullptr);
    if (rc == SQLITE_OK) {
        // Reads the table once, so a store that only looks readable is caught here.
        sqlite3_stmt* probe = nullptr;
        rc = sqlite3_prepare_v2(db_, "SELECT count(*) FROM settings", -1, &probe, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(probe) == SQLITE_ROW ? SQLITE_OK : SQLITE_ERROR;
        sqlite3_finalize(probe);
    }
    if (rc != SQLITE_OK) {
        closeLocked();
        return false;
    }
    return true;
}

std::string SettingsStore::moveAsideLocked(const std::string& path) {
    auto exists = [](const std::string& p) {
        std::error_code ec;
        return fs::exists(p, ec);
    };
    std::string stamp = std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string target = path + ".corrupt-" + stamp;
    // Two corruptions within one second must not overwrite the first copy.
    for (int n = 2; exists(target) || exists(target + "-wal"); ++n) {
        target = path + ".corrupt-" + stamp + "-" + std::to_string(n);
    }
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) {
        ELOGW(kTag, "rename %s: %s", path.c_str(), ec.message().c_str());
        return {};
    }
    // The companions go along under matching names so the copy stays a consistent set; a
    // journal left behind would otherwise be replayed into the fresh store.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        if (!exists(path + suffix)) continue;
        fs::rename(path + suffix, target + suffix, ec);
        if (ec) {
            ELOGW(kTag, "rename %s%s: %s", path.c_str(), suffix, ec.message().c_str());
            return {};
        }
    }
    return target;
}

bool SettingsStore::readLocked(const std::string& key, Value& out) {
    ensureOpenLocked();
    auto held = memory_.find(key);
    if (held != memory_.end()) {
        if (held->second.isNull()) return false;
        out = held->second;
        return true;
    }
    if (state_ != State::Open && state_ != State::ReadOnly) return false;
    // A new store's draft holds nothing memory_ does not.
    if (unpublished_) return false;
    auto known = fileValues_.find(key);
    if (known != fileValues_.end()) {
        if (known->second.isNull()) return false;
        out = known->second;
        return true;
    }
    sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(get_);
    bool found = rc == SQLITE_ROW;
    if (found) out = columnValue(get_, 0);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        ELOGE(kTag, "reading '%s' failed: %s", key.c_str(), sqlite3_errmsg(db_));
    } else {
        fileValues_[key] = found ? out : Value();
    }
    sqlite3_reset(get_);
    sqlite3_clear_bindings(get_);
    return found;
}

void SettingsStore::flushLocked() {
    if (state_ != State::Open || memory_.empty()) return;
    // Whatever the commit's outcome, the file is read afresh.
    fileValues_.clear();
    std::string why;
    // A draft given up after a failed write is laid out again.
    bool ok = !unpublished_ || db_ || openDraftLocked(why);
    // One transaction for everything held: a batch, or what piled up while writes failed, is
    // in the file completely or not at all.
    auto exec = [this](const char* sql) {
        return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    if (ok) ok = exec("BEGIN IMMEDIATE");
    for (auto it = memory_.begin(); ok && it != memory_.end(); ++it) {
        const std::string& key = it->first;
        const Value& value = it->second;
        sqlite3_stmt* stmt = value.isNull() ? remove_ : set_;
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (value.isString()) {
            const std::string& text = value.asString();
            sqlite3_bind_text(stmt, 2, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
        } else if (!value.isNull()) {
            sqlite3_bind_int64(stmt, 2, value.asInt64());
        }
        ok = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    // COMMIT returns once the WAL is synced (synchronous=FULL); a draft is synced as it is
    // published.
    if (ok) ok = exec("COMMIT");
    if (!ok && db_) {
        if (why.empty()) why = sqlite3_errmsg(db_);
        // A failed statement may or may not have ended the transaction (SQLITE_FULL does).
        if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    }
    if (ok && unpublished_) ok = publishDraftLocked(why);
    if (ok) {
        // A store that fell back to memory as it was published keeps its values there.
        if (state_ == State::Open) memory_.clear();
        if (writeFailing_) {
            ELOGI(kTag, "writing %s works again; the changes kept in memory are stored",
                  path_.c_str());
            writeFailing_ = false;
        }
        return;
    }
    // The draft holds nothing memory_ does not; the next write lays it out anew.
    if (unpublished_) closeDraftLocked();
    if (!writeFailing_) {
        ELOGE(kTag, "cannot write %s (%s); changes are kept in memory until a write succeeds",
              path_.c_str(), why.c_str());
        writeFailing_ = true;
    }
}

}  // namespace engine
