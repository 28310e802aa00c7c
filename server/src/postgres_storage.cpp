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

// Run at each start, so every statement must be harmless when its table exists. The key pairs app
// with code, so two apps may hold the same code. A NULL expires_at means the code does not expire.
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
)sql";

// Several processes may start at once against a new database; one creates the tables.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(727413)";

// Check and increment are one statement: with one use left, two simultaneous calls cannot both get
// a row back. Expiry is exclusive, so a code with expires_at 1000 is refused at second 1000.
constexpr const char* kRedeem =
    "UPDATE coupons SET uses = uses + 1"
    " WHERE app = $1 AND code = $2 AND uses < max_uses"
    " AND (expires_at IS NULL OR expires_at > $3::bigint)"
    " RETURNING coins";
// The parameter numbers follow the order of the list built in insertCoupon; change both together.
constexpr const char* kInsert =
    "INSERT INTO coupons (app, code, kind, coins, max_uses, uses, expires_at, created_at)"
    " VALUES ($1, $2, $3, $4::integer, $5::integer, 0, $6::bigint, $7::bigint)";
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
    // These pointers borrow from params, which outlives the call. The final 0 below asks for
    // results as text, which is what redeem and config read.
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    return Result(PQexecParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(),
                               nullptr, nullptr, 0));
}

bool commandOk(const Result& r) {
    return r && PQresultStatus(r.get()) == PGRES_COMMAND_OK;
}
// A statement that returns rows reports this status even when it matched none, so an UPDATE with
// RETURNING is tested here and not with commandOk.
bool tuplesOk(const Result& r) {
    return r && PQresultStatus(r.get()) == PGRES_TUPLES_OK;
}

// libpq prints notices to standard error by default, and CREATE TABLE IF NOT EXISTS raises one for
// a table that is already there.
void ignoreNotice(void*, const char*) {}

// A pool shared by the calling threads. open_ counts idle connections, leased ones and those still
// being made, and stays within capacity_. mutex_ guards idle_ and open_ and is released before any
// call that talks to the server. A method holding a Lease must not take a second one: with
// capacity 1 it would wait for itself.
class PostgresStorage : public Storage {
public:
    PostgresStorage(std::string conninfo, int connections)
        : conninfo_(std::move(conninfo)), capacity_(connections < 1 ? 1 : connections) {}

    // Closes idle connections only, so every lease must have ended before destruction.
    ~PostgresStorage() override {
        for (PGconn* c : idle_) PQfinish(c);
    }

    bool open(std::string& error) {
        {
            // Takes the slot by hand instead of through acquire(), which discards the connection
            // error that the caller wants to see.
            std::lock_guard lock(mutex_);
            ++open_;
        }
        PGconn* conn = connect(error);
        if (!conn) {
            forget();
            return false;
        }
        bool ok = createSchema(conn, error);
        // The connection goes to the pool even if the schema failed; the destructor then closes
        // it.
        release(conn);
        return ok;
    }

    bool healthy() override {
        Lease lease(*this);
        return lease.conn && tuplesOk(execute(lease.conn, "SELECT 1", {}));
    }

    InsertOutcome insertCoupon(const Coupon& c) override {
        Lease lease(*this);
        if (!lease.conn) return InsertOutcome::Failed;
        std::optional<std::string> expires;
        if (c.expiresAt) expires = std::to_string(*c.expiresAt);
        Result r = execute(lease.conn, kInsert,
                           {c.app, c.code, c.kind == CouponKind::Player ? "player" : "promotion",
                            std::to_string(c.coins), std::to_string(c.maxUses), expires,
                            std::to_string(c.createdAt)});
        if (commandOk(r)) return InsertOutcome::Inserted;
        // The SQLSTATE tells a taken (app, code) pair, which a caller can answer with another
        // code, from other failures. Without a result there is no state to read, and the outcome
        // is Failed.
        const char* state = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
        if (state && std::strcmp(state, kUniqueViolation) == 0) return InsertOutcome::Duplicate;
        return InsertOutcome::Failed;
    }

    Redemption redeem(const std::string& app, const std::string& code, int64_t now) override {
        Redemption result;
        Lease lease(*this);
        if (!lease.conn) return result;
        Result r = execute(lease.conn, kRedeem, {app, code, std::to_string(now)});
        if (!tuplesOk(r)) return result;
        // No row covers an unknown code, a used-up one and an expired one alike; the statement
        // does not tell them apart.
        if (PQntuples(r.get()) == 0) {
            result.outcome = Redemption::Outcome::NotValid;
            return result;
        }
        result.outcome = Redemption::Outcome::Redeemed;
        result.coins = std::atoi(PQgetvalue(r.get(), 0, 0));
        return result;
    }

    bool setConfig(const std::string& key, const std::string& value) override {
        Lease lease(*this);
        return lease.conn && commandOk(execute(lease.conn, kSetConfig, {key, value}));
    }

    std::optional<OnlineConfig> config() override {
        Lease lease(*this);
        if (!lease.conn) return std::nullopt;
        Result r = execute(lease.conn, kConfig, {});
        // A failed query gives nullopt, while an empty table gives an empty configuration.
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
        explicit Lease(PostgresStorage& s) : storage(s), conn(s.acquire()) {}
        ~Lease() {
            // conn is null when acquire() failed, and by then the slot has already been given
            // back.
            if (conn) storage.release(conn);
        }
        PostgresStorage& storage;
        PGconn* conn;
    };

    PGconn* connect(std::string& error) {
        PGconn* conn = PQconnectdb(conninfo_.c_str());
        if (!conn || PQstatus(conn) != CONNECTION_OK) {
            // The message belongs to conn, so it is copied before PQfinish frees it. A failed
            // connection is still an object that must be finished.
            error = conn ? PQerrorMessage(conn) : "out of memory";
            while (!error.empty() && error.back() == '\n') error.pop_back();
            PQfinish(conn);
            return nullptr;
        }
        PQsetNoticeProcessor(conn, ignoreNotice, nullptr);
        return conn;
    }

    bool createSchema(PGconn* conn, std::string& error) {
        // The advisory lock lasts until the transaction ends, so BEGIN has to come first. A second
        // process waits here, then finds the tables present.
        bool ok = commandOk(execute(conn, "BEGIN", {})) && tuplesOk(execute(conn, kSchemaLock, {}));
        if (ok) {
            // Several statements in one text: only the simple protocol takes them, and they
            // carry no parameters.
            Result r(PQexec(conn, kSchema));
            // PQexec stops at the first failing statement and returns the last result, so one
            // check covers both tables.
            ok = commandOk(r);
            if (!ok) error = PQerrorMessage(conn);
        }
        if (ok) ok = commandOk(execute(conn, "COMMIT", {}));
        if (!ok) {
            // Covers a failed BEGIN, lock or COMMIT. The message is read before ROLLBACK, which
            // would replace it.
            if (error.empty()) error = PQerrorMessage(conn);
            execute(conn, "ROLLBACK", {});
        }
        return ok;
    }

    // An idle connection, a new one while under capacity, or waits for one to come back.
    PGconn* acquire() {
        std::unique_lock lock(mutex_);
        available_.wait(lock, [&] { return !idle_.empty() || open_ < capacity_; });
        if (idle_.empty()) {
            ++open_;  // the slot is taken before connecting, so racing callers stay in capacity
            // Connecting can be slow; unlocking first lets other threads take and return
            // connections meanwhile.
            lock.unlock();
            std::string error;
            PGconn* conn = connect(error);
            if (!conn) forget();
            return conn;
        }
        PGconn* conn = idle_.back();
        idle_.pop_back();
        lock.unlock();
        // conn has left idle_, so this thread alone uses it and needs no lock. PQstatus reports
        // what libpq already knows without asking the server. PQreset reconnects the same object,
        // so open_ stays as it is.
        if (PQstatus(conn) != CONNECTION_OK) {
            PQreset(conn);
            if (PQstatus(conn) != CONNECTION_OK) {
                drop(conn);
                return nullptr;
            }
        }
        return conn;
    }

    void release(PGconn* conn) {
        {
            std::lock_guard lock(mutex_);
            // open_ is unchanged, since an idle connection still fills its slot.
            idle_.push_back(conn);
        }
        available_.notify_one();
    }

    void drop(PGconn* conn) {
        // Closed before the slot is freed, so a waiter's new connection cannot push the total past
        // capacity_.
        PQfinish(conn);
        forget();
    }

    // Gives back the slot of a connection that is gone.
    void forget() {
        {
            std::lock_guard lock(mutex_);
            --open_;
        }
        // A waiter may now connect for itself, although idle_ gained nothing.
        available_.notify_one();
    }

    const std::string conninfo_;
    const int capacity_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<PGconn*> idle_;
    int open_ = 0;
};

}  // namespace

std::unique_ptr<Storage> openPostgresStorage(const std::string& conninfo, int connections,
                                             std::string& error) {
    auto storage = std::make_unique<PostgresStorage>(conninfo, connections);
    // Connecting and creating the tables here makes a bad conninfo fail at startup; returning
    // nullptr destroys the pool, and error holds the reason.
    if (!storage->open(error)) return nullptr;
    return storage;
}

}  // namespace service
