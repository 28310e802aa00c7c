// Storage on one SQLite file: one connection behind a mutex (the service's requests are tiny,
// so serialising them costs nothing that matters on one machine), WAL with synchronous=FULL so an
// answered redemption survives a crash, and a busy timeout so the command-line tool can write
// while the service runs.

#include <sqlite3.h>

#include <iterator>
#include <mutex>

#include "storage.h"

namespace service {
namespace {

// The schema as it stands at user_version 0. It runs at each open, and IF NOT EXISTS leaves
// existing tables as they are, so a column added here would not reach a file that already has the
// table; later changes go in as a new step at the end of kMigrations.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS coupons (
    app        TEXT    NOT NULL,
    code       TEXT    NOT NULL,
    kind       TEXT    NOT NULL,
    coins      INTEGER NOT NULL CHECK (coins >= 0),
    max_uses   INTEGER NOT NULL CHECK (max_uses >= 0),
    uses       INTEGER NOT NULL DEFAULT 0 CHECK (uses >= 0),
    expires_at INTEGER,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (app, code)
);
CREATE TABLE IF NOT EXISTS online_config (
    key   TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
)sql";

// Each step takes the schema of user_version i to i + 1; the rows of older files are kept.
constexpr const char* kMigrations[] = {
    // Own codes belong to a device, and a device redeems a code at most once.
    R"sql(
ALTER TABLE coupons ADD COLUMN owner_device TEXT;
CREATE UNIQUE INDEX coupons_owner ON coupons (app, owner_device) WHERE owner_device IS NOT NULL;
CREATE TABLE redemptions (
    app         TEXT    NOT NULL,
    code        TEXT    NOT NULL,
    device      TEXT    NOT NULL,
    redeemed_at INTEGER NOT NULL,
    PRIMARY KEY (app, code, device)
);
)sql",
};

// The use is taken in the same statement that checks it is still there, so two redeemers can
// never both take the last one.
// A redemption records the device first: when it was there already, the device had its use.
constexpr const char* kRecordRedemption =
    "INSERT OR IGNORE INTO redemptions (app, code, device, redeemed_at) VALUES (?1, ?2, ?3, ?4)";
// With max_uses 10, a row at 9 uses goes to 10 and returns its coins; the next try finds 10 < 10
// false and returns no row. A code expiring at 1000 still works at 999 but not at 1000. The IS
// NULL tests are needed because comparing NULL with a value is never true in SQL, which would shut
// out codes without expiry or owner.
constexpr const char* kRedeem =
    "UPDATE coupons SET uses = uses + 1"
    " WHERE app = ?1 AND code = ?2 AND uses < max_uses"
    " AND (expires_at IS NULL OR expires_at > ?4)"
    " AND (owner_device IS NULL OR owner_device <> ?3)"
    " RETURNING coins";
constexpr const char* kInsert =
    "INSERT INTO coupons"
    " (app, code, kind, coins, max_uses, uses, expires_at, created_at, owner_device)"
    " VALUES (?1, ?2, ?3, ?4, ?5, 0, ?6, ?7, ?8)";
// Yields at most one row, because the coupons_owner index allows one code per app and device. Uses
// and expiry are not looked at, so a device keeps getting its code back after it is used up.
constexpr const char* kOwnCode = "SELECT code FROM coupons WHERE app = ?1 AND owner_device = ?2";
constexpr const char* kSetConfig =
    "INSERT INTO online_config (key, value) VALUES (?1, ?2)"
    " ON CONFLICT (key) DO UPDATE SET value = excluded.value";
constexpr const char* kConfig = "SELECT key, value FROM online_config ORDER BY key";

const char* kindText(CouponKind kind) {
    return kind == CouponKind::Player ? "player" : "promotion";
}

// SQLITE_TRANSIENT makes SQLite take its own copy, so the string need not outlive the call. The
// length is passed explicitly, so the text is not cut at a zero byte.
void bindText(sqlite3_stmt* st, int index, const std::string& text) {
    sqlite3_bind_text(st, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Resets a statement and its bindings when a call is done with it, whatever path it leaves by.
struct StatementUse {
    sqlite3_stmt* st;
    // The reset comes first because SQLite refuses new bindings on a statement that is still under
    // way. Clearing the bindings then keeps one call's values from carrying over into the next.
    ~StatementUse() {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
};

// Statements are prepared once in open() and reused by the calls, which take the mutex, bind,
// step, and let StatementUse reset them on return. Calls that must change several things together,
// or look before they write, also hold a Transaction. Results start out as Failed, so an early
// return reports a storage failure unless an outcome was set before it.
class SqliteStorage : public Storage {
public:
    // Statements go before the connection, since sqlite3_close refuses to close while one is left.
    // Finalizing a null pointer does nothing, so this also cleans up after an open() that stopped
    // half way.
    ~SqliteStorage() override {
        for (sqlite3_stmt* st : {record_, redeem_, insert_, ownCode_, setConfig_, config_})
            sqlite3_finalize(st);
        sqlite3_close(db_);
    }

    bool open(const std::string& path, std::string& error) {
        int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr);
        if (rc != SQLITE_OK) return fail(error);
        // Five seconds, set before the first statement so that the switch to WAL and the schema
        // changes also wait for another process's lock.
        sqlite3_busy_timeout(db_, 5000);
        char* message = nullptr;
        rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr,
                          nullptr, &message);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, &message);
        if (rc == SQLITE_OK) rc = migrate(message);
        if (rc != SQLITE_OK) {
            // The message is null when the failure did not come from sqlite3_exec with a message
            // pointer, as when migrate() cannot begin its transaction; the text of the result code
            // stands in for it.
            error = message ? message : sqlite3_errstr(rc);
            sqlite3_free(message);
            return false;
        }
        // Prepared only after migrate(), because the statements name owner_device and redemptions,
        // which the schema alone does not create. The chain stops at the first failure, so error
        // keeps that statement's message.
        return prepare(kRecordRedemption, record_, error) && prepare(kRedeem, redeem_, error) &&
               prepare(kInsert, insert_, error) && prepare(kOwnCode, ownCode_, error) &&
               prepare(kSetConfig, setConfig_, error) && prepare(kConfig, config_, error);
    }

    bool healthy() override {
        std::lock_guard lock(mutex_);
        return sqlite3_exec(db_, "SELECT 1", nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    // With the mutex held.
    InsertOutcome insertLocked(const Coupon& c) {
        StatementUse use{insert_};
        bindText(insert_, 1, c.app);
        bindText(insert_, 2, c.code);
        sqlite3_bind_text(insert_, 3, kindText(c.kind), -1, SQLITE_STATIC);
        sqlite3_bind_int(insert_, 4, c.coins);
        sqlite3_bind_int(insert_, 5, c.maxUses);
        if (c.expiresAt) {
            sqlite3_bind_int64(insert_, 6, *c.expiresAt);
        } else {
            sqlite3_bind_null(insert_, 6);
        }
        sqlite3_bind_int64(insert_, 7, c.createdAt);
        if (c.ownerDevice.empty()) {
            sqlite3_bind_null(insert_, 8);
        } else {
            bindText(insert_, 8, c.ownerDevice);
        }
        int rc = sqlite3_step(insert_);
        if (rc == SQLITE_DONE) return InsertOutcome::Inserted;
        // Only a clash on (app, code) is a Duplicate, which another code can solve. A clash on the
        // coupons_owner index has a different extended code and ends as Failed, since a new code
        // would not help there.
        if (sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_PRIMARYKEY) {
            return InsertOutcome::Duplicate;
        }
        return InsertOutcome::Failed;
    }

    InsertOutcome insertCoupon(const Coupon& c) override {
        std::lock_guard lock(mutex_);
        return insertLocked(c);
    }

    OwnCode ownCode(const Coupon& fresh, const std::string& device) override {
        std::lock_guard lock(mutex_);
        OwnCode result;
        // The write lock is held from the lookup to the insert, so another process cannot give the
        // same device a code in between. The mutex does the same for threads, and keeps a second
        // BEGIN off the shared connection, where it would fail.
        Transaction tx(db_);
        if (!tx.begun) return result;
        {
            StatementUse use{ownCode_};
            bindText(ownCode_, 1, fresh.app);
            bindText(ownCode_, 2, device);
            int rc = sqlite3_step(ownCode_);
            if (rc == SQLITE_ROW) {
                result.code = columnText(ownCode_, 0);
                result.outcome = OwnCode::Outcome::Found;
                return result;
            }
            if (rc != SQLITE_DONE) return result;
        }
        Coupon mine = fresh;
        mine.ownerDevice = device;
        switch (insertLocked(mine)) {
            case InsertOutcome::Inserted:
                // The code is handed out only once it is committed; if the commit fails, the
                // result stays Failed and the transaction is rolled back.
                if (!tx.commit()) return result;
                result.code = mine.code;
                result.outcome = OwnCode::Outcome::Created;
                return result;
            case InsertOutcome::Duplicate:
                result.outcome = OwnCode::Outcome::Duplicate;
                return result;
            case InsertOutcome::Failed:
                return result;
        }
        return result;
    }

    Redemption redeem(const std::string& app, const std::string& code, const std::string& device,
                      int64_t now) override {
        std::lock_guard lock(mutex_);
        Redemption result;
        Transaction tx(db_);
        if (!tx.begun) return result;
        {
            StatementUse use{record_};
            bindText(record_, 1, app);
            bindText(record_, 2, code);
            bindText(record_, 3, device);
            sqlite3_bind_int64(record_, 4, now);
            if (sqlite3_step(record_) != SQLITE_DONE) return result;
            // INSERT OR IGNORE also ends in SQLITE_DONE when the row was there already; only the
            // change count tells the two apart. Zero means this device redeemed the code before,
            // so no use is taken.
            if (sqlite3_changes(db_) == 0) {
                result.outcome = Redemption::Outcome::NotValid;
                return result;
            }
        }
        // Declared after tx, so it is destroyed first: the statement is reset before a rollback
        // runs.
        StatementUse use{redeem_};
        bindText(redeem_, 1, app);
        bindText(redeem_, 2, code);
        bindText(redeem_, 3, device);
        sqlite3_bind_int64(redeem_, 4, now);
        int rc = sqlite3_step(redeem_);
        if (rc == SQLITE_DONE) {
            // Not taken: the record of this device goes with the rollback.
            result.outcome = Redemption::Outcome::NotValid;
            return result;
        }
        if (rc != SQLITE_ROW) return result;
        int coins = sqlite3_column_int(redeem_, 0);
        // The change is only made once the statement has run to its end.
        if (sqlite3_step(redeem_) != SQLITE_DONE) return result;
        if (!tx.commit()) return result;
        result.outcome = Redemption::Outcome::Redeemed;
        result.coins = coins;
        return result;
    }

    bool setConfig(const std::string& key, const std::string& value) override {
        std::lock_guard lock(mutex_);
        StatementUse use{setConfig_};
        bindText(setConfig_, 1, key);
        bindText(setConfig_, 2, value);
        return sqlite3_step(setConfig_) == SQLITE_DONE;
    }

    std::optional<OnlineConfig> config() override {
        std::lock_guard lock(mutex_);
        StatementUse use{config_};
        OnlineConfig out;
        int rc;
        // The loop ends on the last row and on an error alike, so rc is checked afterwards and a
        // partly read configuration is dropped rather than returned.
        while ((rc = sqlite3_step(config_)) == SQLITE_ROW) {
            out[columnText(config_, 0)] = columnText(config_, 1);
        }
        if (rc != SQLITE_DONE) return std::nullopt;
        return out;
    }

private:
    // BEGIN IMMEDIATE (the write lock at once, so a second process waits in the busy timeout
    // rather than failing half way); rolled back unless committed.
    struct Transaction {
        explicit Transaction(sqlite3* db) : db(db) {
            begun = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        ~Transaction() {
            if (begun && !committed) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        bool commit() {
            // A failed COMMIT leaves committed false, so the destructor still rolls back and the
            // connection is free for the next BEGIN.
            committed = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
            return committed;
        }
        sqlite3* db;
        bool begun = false;
        bool committed = false;
    };

    static std::string columnText(sqlite3_stmt* st, int col) {
        // The text is fetched before its byte count, because fetching may convert the value and
        // change its length. A NULL column gives an empty string.
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        return std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, col)));
    }

    // Brings an older file's schema up to date in one transaction.
    int migrate(char*& message) {
        // The version is read under the write lock, so two processes opening an old file together
        // cannot both run the same step; the second finds the new version and returns.
        Transaction tx(db_);
        if (!tx.begun) return sqlite3_errcode(db_);
        sqlite3_stmt* st = nullptr;
        int version = 0;
        if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            version = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        constexpr int kLatest = static_cast<int>(std::size(kMigrations));
        if (version >= kLatest) return SQLITE_OK;
        // The version is the index of the first step to run: a file at 0 runs kMigrations[0] and
        // is then marked 1. Reordering or removing steps would break files already marked.
        for (int v = version; v < kLatest; ++v) {
            int rc = sqlite3_exec(db_, kMigrations[v], nullptr, nullptr, &message);
            if (rc != SQLITE_OK) return rc;
        }
        std::string setVersion = "PRAGMA user_version = " + std::to_string(kLatest);
        int rc = sqlite3_exec(db_, setVersion.c_str(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK) return rc;
        return tx.commit() ? SQLITE_OK : sqlite3_errcode(db_);
    }

    bool fail(std::string& error) {
        error = db_ ? sqlite3_errmsg(db_) : "out of memory";
        return false;
    }

    bool prepare(const char* sql, sqlite3_stmt*& st, std::string& error) {
        // The persistent flag tells SQLite that the statement will be kept for long and reused
        // often.
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) ==
            SQLITE_OK) {
            return true;
        }
        return fail(error);
    }

    // Guards the connection and the statements, whose bindings and current row are shared state.
    // open() does not take it, as the object is handed out only after open() has returned.
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* record_ = nullptr;
    sqlite3_stmt* redeem_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* ownCode_ = nullptr;
    sqlite3_stmt* setConfig_ = nullptr;
    sqlite3_stmt* config_ = nullptr;
};

}  // namespace

std::unique_ptr<Storage> openSqliteStorage(const std::string& path, std::string& error) {
    auto storage = std::make_unique<SqliteStorage>();
    // On failure the half-opened object is destroyed here, which releases its statements and
    // connection; error was filled by open().
    if (!storage->open(path, error)) return nullptr;
    return storage;
}

}  // namespace service
