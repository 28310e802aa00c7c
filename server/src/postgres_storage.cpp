// Storage on PostgreSQL, for a deployment where several service processes share one database.
// A small pool of connections, opened on demand and reset when the server dropped them; every
// statement is sent with its parameters apart from the text (PQexecParams), and a redemption is
// one UPDATE ... WHERE uses < max_uses, which the row lock makes safe across processes.

#include <libpq-fe.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "storage.h"

namespace service {
namespace {

// Run at each start, so each statement must leave an existing database as it is. The order
// matters: owner_device is added before the index that uses it. That index is partial, so an app
// can have many coupons without an owner but only one per owning device.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS coupons (
    app        TEXT    NOT NULL,
    code       TEXT    NOT NULL,
    kind       TEXT    NOT NULL,
    coins      INTEGER NOT NULL CHECK (coins >= 0),
    max_uses   INTEGER NOT NULL CHECK (max_uses >= 0),
    uses       INTEGER NOT NULL DEFAULT 0 CHECK (uses >= 0),
    expires_at BIGINT,
    created_at BIGINT  NOT NULL,
    PRIMARY KEY (app, code)
);
CREATE TABLE IF NOT EXISTS online_config (
    key   TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
-- Own codes belong to a device, and a device redeems a code at most once; the rows of older
-- databases are kept.
ALTER TABLE coupons ADD COLUMN IF NOT EXISTS owner_device TEXT;
CREATE UNIQUE INDEX IF NOT EXISTS coupons_owner ON coupons (app, owner_device)
    WHERE owner_device IS NOT NULL;
CREATE TABLE IF NOT EXISTS redemptions (
    app         TEXT   NOT NULL,
    code        TEXT   NOT NULL,
    device      TEXT   NOT NULL,
    redeemed_at BIGINT NOT NULL,
    PRIMARY KEY (app, code, device)
);
)sql";

// Several processes may start at once against a new database; one creates the tables.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(727413)";

// A redemption records the device first: a second redeemer on the same device waits on the row
// and then finds it there.
constexpr const char* kRecordRedemption =
    "INSERT INTO redemptions (app, code, device, redeemed_at) VALUES ($1, $2, $3, $4::bigint)"
    " ON CONFLICT DO NOTHING";
// Checking and counting are one statement. With max_uses 1 and two redeemers at once, the first
// raises uses to 1; the second waits for the row lock, sees 1 < 1 fail and gets no row. A coupon
// whose expires_at equals the current time has expired, and a device cannot redeem the code it
// owns.
constexpr const char* kRedeem =
    "UPDATE coupons SET uses = uses + 1"
    " WHERE app = $1 AND code = $2 AND uses < max_uses"
    " AND (expires_at IS NULL OR expires_at > $4::bigint)"
    " AND (owner_device IS NULL OR owner_device <> $3)"
    " RETURNING coins";
// There is no ON CONFLICT here, so a code that exists already raises a unique violation, which
// insertCoupon() reports as a duplicate.
constexpr const char* kInsert =
    "INSERT INTO coupons"
    " (app, code, kind, coins, max_uses, uses, expires_at, created_at, owner_device)"
    " VALUES ($1, $2, $3, $4::integer, $5::integer, 0, $6::bigint, $7::bigint, $8)";
// The conflict target repeats the index's WHERE clause, which PostgreSQL needs to match a partial
// index. Only a clash on the owner is passed over, giving no row; a clash on the code itself still
// raises a unique violation. ownCode() tells the two apart that way.
constexpr const char* kInsertOwn =
    "INSERT INTO coupons"
    " (app, code, kind, coins, max_uses, uses, expires_at, created_at, owner_device)"
    " VALUES ($1, $2, $3, $4::integer, $5::integer, 0, $6::bigint, $7::bigint, $8)"
    " ON CONFLICT (app, owner_device) WHERE owner_device IS NOT NULL DO NOTHING RETURNING code";
// Gives one row at most, thanks to the coupons_owner index.
constexpr const char* kOwnCode = "SELECT code FROM coupons WHERE app = $1 AND owner_device = $2";
constexpr const char* kSetConfig =
    "INSERT INTO online_config (key, value) VALUES ($1, $2)"
    " ON CONFLICT (key) DO UPDATE SET value = excluded.value";
constexpr const char* kConfig = "SELECT key, value FROM online_config ORDER BY key";

constexpr const char* kUniqueViolation = "23505";

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Parameters travel as text; a missing value is SQL NULL.
Result execute(PGconn* conn, const char* sql,
               const std::vector<std::optional<std::string>>& params) {
    // Holds pointers into the strings of `params`, which stay alive until the blocking call below
    // returns.
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    // No parameter types are given, so the server infers them; the casts in the statements settle
    // the numeric ones. The last argument asks for results as text.
    return Result(PQexecParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(),
                               nullptr, nullptr, 0));
}

// For statements that return no rows. One with RETURNING must be tested with tuplesOk() even when
// it yields nothing. A null result, which libpq gives when it runs out of memory, counts as a
// failure in both.
bool commandOk(const Result& r) {
    return r && PQresultStatus(r.get()) == PGRES_COMMAND_OK;
}
bool tuplesOk(const Result& r) {
    return r && PQresultStatus(r.get()) == PGRES_TUPLES_OK;
}

// libpq prints notices to standard error by default, and IF NOT EXISTS raises one for each object
// that is already there.
void ignoreNotice(void*, const char*) {}

bool isUniqueViolation(const Result& r) {
    const char* state = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
    return state && std::strcmp(state, kUniqueViolation) == 0;
}

// The order must match $1 to $8 in both kInsert and kInsertOwn.
std::vector<std::optional<std::string>> couponParams(const Coupon& c) {
    std::optional<std::string> expires;
    if (c.expiresAt) expires = std::to_string(*c.expiresAt);
    std::optional<std::string> owner;
    // No owner has to become NULL. An empty string would fall under the coupons_owner index, and
    // the second ownerless coupon of an app would be refused.
    if (!c.ownerDevice.empty()) owner = c.ownerDevice;
    return {c.app,
            c.code,
            c.kind == CouponKind::Player ? "player" : "promotion",
            std::to_string(c.coins),
            std::to_string(c.maxUses),
            expires,
            std::to_string(c.createdAt),
            owner};
}

// Threads share the object, but a connection serves one call at a time: each operation borrows one
// through a Lease. The mutex guards the idle list and the count of open connections, and is not
// held while a statement runs.
class PostgresStorage : public Storage {
public:
    // With a capacity below 1, acquire() could never open a connection and would wait forever once
    // the first one had been dropped.
    PostgresStorage(std::string conninfo, int connections)
        : conninfo_(std::move(conninfo)), capacity_(connections < 1 ? 1 : connections) {}

    // Closes the idle connections only, so no call may still hold a lease at this point.
    ~PostgresStorage() override {
        for (PGconn* c : idle_) PQfinish(c);
    }

    // Called once, before the storage is handed out. It connects directly instead of through
    // acquire(), which would discard the error text.
    bool open(std::string& error) {
        {
            std::lock_guard lock(mutex_);
            ++open_;
        }
        PGconn* conn = connect(error);
        if (!conn) {
            forget();
            return false;
        }
        bool ok = createSchema(conn, error);
        // Given back even when the schema failed; the destructor then closes it.
        release(conn);
        return ok;
    }

    // A round trip to the server, since the state libpq keeps locally does not show that the
    // server still answers. It waits like the other calls when the connections are all lent out.
    bool healthy() override {
        Lease lease(*this);
        return lease.conn && tuplesOk(execute(lease.conn, "SELECT 1", {}));
    }

    InsertOutcome insertCoupon(const Coupon& c) override {
        Lease lease(*this);
        if (!lease.conn) return InsertOutcome::Failed;
        Result r = execute(lease.conn, kInsert, couponParams(c));
        if (commandOk(r)) return InsertOutcome::Inserted;
        return isUniqueViolation(r) ? InsertOutcome::Duplicate : InsertOutcome::Failed;
    }

    // If the device has no code yet, `fresh` becomes its code. When another request for the device
    // gets in between the look and the insert, the insert gives no row and the second pass finds
    // the other request's code. A result returned without setting an outcome means failure.
    OwnCode ownCode(const Coupon& fresh, const std::string& device) override {
        OwnCode result;
        Lease lease(*this);
        if (!lease.conn) return result;
        // Asked again, as a rule: look first. A device asking twice at once meets the owner
        // index, and the second finds the first one's code after it.
        for (int attempt = 0; attempt < 2; ++attempt) {
            Result found = execute(lease.conn, kOwnCode, {fresh.app, device});
            if (!tuplesOk(found)) return result;
            if (PQntuples(found.get()) > 0) {
                result.code = PQgetvalue(found.get(), 0, 0);
                result.outcome = OwnCode::Outcome::Found;
                return result;
            }
            // The insert met an owner, yet the second look found none, so the row has gone again.
            // Give up instead of looping.
            if (attempt > 0) return result;
            Coupon mine = fresh;
            mine.ownerDevice = device;
            Result r = execute(lease.conn, kInsertOwn, couponParams(mine));
            // The code itself is taken, by whichever coupon. Trying again with the same code would
            // not help, so the caller is told.
            if (isUniqueViolation(r)) {
                result.outcome = OwnCode::Outcome::Duplicate;
                return result;
            }
            if (!tuplesOk(r)) return result;
            if (PQntuples(r.get()) > 0) {
                result.code = PQgetvalue(r.get(), 0, 0);
                result.outcome = OwnCode::Outcome::Created;
                return result;
            }
        }
        return result;
    }

    // Recording the device and counting the use happen in one transaction, so neither remains
    // without the other. Early returns before an outcome is set report a failure, as distinct from
    // NotValid.
    Redemption redeem(const std::string& app, const std::string& code, const std::string& device,
                      int64_t now) override {
        Redemption result;
        Lease lease(*this);
        if (!lease.conn) return result;
        if (!commandOk(execute(lease.conn, "BEGIN", {}))) return result;
        // Rolled back unless the use was taken: a refused try leaves no row behind.
        bool committed = false;
        // Declared after the lease and so destroyed before it: the rollback is sent while the
        // connection is still ours. In the opposite order another thread could borrow it in the
        // middle of a transaction.
        struct Rollback {
            PGconn* conn;
            bool& committed;
            ~Rollback() {
                if (!committed) execute(conn, "ROLLBACK", {});
            }
        } rollback{lease.conn, committed};
        std::string when = std::to_string(now);
        Result recorded = execute(lease.conn, kRecordRedemption, {app, code, device, when});
        if (!commandOk(recorded)) return result;
        // PQcmdTuples() gives the number of inserted rows as text. "0" means that the conflict
        // clause applied: this device has redeemed the code before.
        if (std::strcmp(PQcmdTuples(recorded.get()), "1") != 0) {
            result.outcome = Redemption::Outcome::NotValid;
            return result;
        }
        Result r = execute(lease.conn, kRedeem, {app, code, device, when});
        if (!tuplesOk(r)) return result;
        // An unknown, expired, used-up or own code all end here with the same outcome. The row
        // recorded above is rolled back, so it does not count as a redemption by this device.
        if (PQntuples(r.get()) == 0) {
            result.outcome = Redemption::Outcome::NotValid;
            return result;
        }
        int coins = std::atoi(PQgetvalue(r.get(), 0, 0));
        // The coins are reported only after the commit succeeded; until then the use could still
        // be undone.
        if (!commandOk(execute(lease.conn, "COMMIT", {}))) return result;
        committed = true;
        result.outcome = Redemption::Outcome::Redeemed;
        result.coins = coins;
        return result;
    }

    bool setConfig(const std::string& key, const std::string& value) override {
        Lease lease(*this);
        return lease.conn && commandOk(execute(lease.conn, kSetConfig, {key, value}));
    }

    // No value means the read failed; an empty map means that nothing is configured.
    std::optional<OnlineConfig> config() override {
        Lease lease(*this);
        if (!lease.conn) return std::nullopt;
        Result r = execute(lease.conn, kConfig, {});
        if (!tuplesOk(r)) return std::nullopt;
        OnlineConfig out;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            out[PQgetvalue(r.get(), i, 0)] = PQgetvalue(r.get(), i, 1);
        }
        return out;
    }

private:
    // A connection taken from the pool for one call and given back after it.
    struct Lease {
        // `conn` is null when no connection could be made, so users test it first. Nothing is
        // released then, as acquire() has already given back the slot.
        explicit Lease(PostgresStorage& s) : storage(s), conn(s.acquire()) {}
        ~Lease() {
            if (conn) storage.release(conn);
        }
        PostgresStorage& storage;
        PGconn* conn;
    };

    PGconn* connect(std::string& error) {
        PGconn* conn = PQconnectdb(conninfo_.c_str());
        if (!conn || PQstatus(conn) != CONNECTION_OK) {
            // The text belongs to the connection, so it is copied before PQfinish() frees it.
            // libpq ends its messages with a newline, which is stripped to fit the caller's own
            // line.
            error = conn ? PQerrorMessage(conn) : "out of memory";
            while (!error.empty() && error.back() == '\n') error.pop_back();
            // A failed attempt still returns an object that has to be freed.
            PQfinish(conn);
            return nullptr;
        }
        PQsetNoticeProcessor(conn, ignoreNotice, nullptr);
        return conn;
    }

    // The advisory lock lasts until the transaction ends. A second process starting meanwhile
    // waits at the lock and then finds the tables in place.
    bool createSchema(PGconn* conn, std::string& error) {
        bool ok = commandOk(execute(conn, "BEGIN", {})) && tuplesOk(execute(conn, kSchemaLock, {}));
        if (ok) {
            // Several statements in one text: only the simple protocol takes them, and they
            // carry no parameters.
            Result r(PQexec(conn, kSchema));
            ok = commandOk(r);
            if (!ok) error = PQerrorMessage(conn);
        }
        if (ok) ok = commandOk(execute(conn, "COMMIT", {}));
        if (!ok) {
            // Read before the ROLLBACK, which would replace the connection's message.
            if (error.empty()) error = PQerrorMessage(conn);
            execute(conn, "ROLLBACK", {});
        }
        return ok;
    }

    // An idle connection, a new one while under capacity, or waits for one to come back.
    PGconn* acquire() {
        std::unique_lock lock(mutex_);
        // Woken by release(), which adds an idle connection, and by forget(), which frees a slot.
        available_.wait(lock, [&] { return !idle_.empty() || open_ < capacity_; });
        if (idle_.empty()) {
            ++open_;  // the slot is taken before connecting, so racing callers stay in capacity
            // Connecting can take long, and others must be able to return connections meanwhile.
            // The lock also has to be gone because forget() takes the same mutex.
            lock.unlock();
            std::string error;
            PGconn* conn = connect(error);
            if (!conn) forget();
            return conn;
        }
        PGconn* conn = idle_.back();
        idle_.pop_back();
        lock.unlock();
        // This is the state libpq last noticed, read without asking the server. A connection lost
        // while idle can still look fine: the statement sent on it then fails, and the next
        // borrower resets it here.
        if (PQstatus(conn) != CONNECTION_OK) {
            PQreset(conn);
            if (PQstatus(conn) != CONNECTION_OK) {
                // Frees the slot too, so that a later caller can try a new connection.
                drop(conn);
                return nullptr;
            }
        }
        return conn;
    }

    // Takes back broken connections as well; acquire() tests them before lending them again.
    void release(PGconn* conn) {
        {
            std::lock_guard lock(mutex_);
            idle_.push_back(conn);
        }
        available_.notify_one();
    }

    void drop(PGconn* conn) {
        PQfinish(conn);
        forget();
    }

    // Gives back the slot of a connection that is gone.
    void forget() {
        {
            std::lock_guard lock(mutex_);
            --open_;
        }
        available_.notify_one();
    }

    const std::string conninfo_;
    const int capacity_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<PGconn*> idle_;
    // Counts connections that are idle, lent out or still being opened. Each increment needs a
    // matching forget() when the connection is gone, or the pool shrinks for good.
    int open_ = 0;
};

}  // namespace

// On failure `error` holds the reason, and the half-opened storage is destroyed with its
// connection.
std::unique_ptr<Storage> openPostgresStorage(const std::string& conninfo, int connections,
                                             std::string& error) {
    auto storage = std::make_unique<PostgresStorage>(conninfo, connections);
    if (!storage->open(error)) return nullptr;
    return storage;
}

}  // namespace service
