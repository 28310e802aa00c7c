#pragma once
// Where the service keeps coupon codes and the online configuration: one small interface, an
// SQLite implementation for one machine and a PostgreSQL one for several service processes
// sharing a database. Every method may be called from many threads at once; none throws.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace service {

// Who a code was made for: a promotion added by an operator, or a player's own code handed out
// by the service for sharing.
enum class CouponKind { Promotion, Player };

struct Coupon {
    std::string app;
    // Canonical form (see canonicalCode).
    std::string code;
    CouponKind kind = CouponKind::Promotion;
    int coins = 0;
    int maxUses = 1;
    // Seconds since the epoch after which the code is void; none = never.
    std::optional<int64_t> expiresAt;
    int64_t createdAt = 0;
    // The device a player's own code belongs to; empty for promotions and for own codes handed
    // out before devices were told apart.
    std::string ownerDevice;
};

enum class InsertOutcome { Inserted, Duplicate, Failed };

struct Redemption {
    enum class Outcome { Redeemed, NotValid, Failed };
    Outcome outcome = Outcome::Failed;
    // The award, when redeemed.
    int coins = 0;
};

struct OwnCode {
    // Found: the device had one; Created: `fresh` was stored for it; Duplicate: another code has
    // fresh's text, try another.
    enum class Outcome { Found, Created, Duplicate, Failed };
    Outcome outcome = Outcome::Failed;
    std::string code;
};

using OnlineConfig = std::map<std::string, std::string>;

class Storage {
public:
    virtual ~Storage() = default;

    // The storage answers a trivial query.
    virtual bool healthy() = 0;

    virtual InsertOutcome insertCoupon(const Coupon& coupon) = 0;

    // The own code of `device` for fresh.app: the one it was given, or else `fresh`, stored with
    // `device` as its owner. One device never gets two, also when it asks twice at once.
    virtual OwnCode ownCode(const Coupon& fresh, const std::string& device) = 0;

    // Takes one use of the code for `device` when it exists for the app, is not expired at `now`,
    // has a use left, was not made for `device` and was never redeemed by it; one atomic step, so
    // concurrent callers never take more uses than the limit nor one device two.
    virtual Redemption redeem(const std::string& app, const std::string& code,
                              const std::string& device, int64_t now) = 0;

    virtual bool setConfig(const std::string& key, const std::string& value) = 0;
    // Every key that was set; none when the storage could not be read.
    virtual std::optional<OnlineConfig> config() = 0;
};

// Opens (creating when missing) the SQLite file; null with `error` set when it cannot be used.
std::unique_ptr<Storage> openSqliteStorage(const std::string& path, std::string& error);

// Connects to PostgreSQL with a libpq connection string and creates the tables when missing; at
// most `connections` connections are opened, on demand. Null with `error` set when the first
// connection fails. The connection string is never logged (it may hold a password).
std::unique_ptr<Storage> openPostgresStorage(const std::string& conninfo, int connections,
                                             std::string& error);

}  // namespace service
