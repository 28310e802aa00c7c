#pragma once
// The game web service over HTTP:
//   GET /checkin.php                                   the service's time, seconds since the epoch
//   GET /coupon.php?action=create&app=APP&device=D     the device's own code, or empty text
//   GET /coupon.php?action=use_coupon&code=C&app=APP&device=D
//                                                      "0", or the coins the code awards
//   GET /config.json                                   the online configuration, a JSON object
//   GET /health                                        "ok", or 503 when the storage is down
// Coupon requests without a well-formed device are refused (400). Every request but /health
// spends from its address's bucket, and one with a device from the device's too; an empty
// bucket answers 429 with Retry-After.
// A storage failure answers 503, so a client never pays coins for an answer it did not get.
// Request logs carry method, path, action and status (log_line.h); never a query text, a code, a
// device or a body.

#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "connection_loop.h"
#include "log_line.h"
#include "rate_limiter.h"
#include "storage.h"

namespace service {

struct ServiceOptions {
    // Loopback unless told otherwise; a public deployment passes "0.0.0.0".
    std::string host = "127.0.0.1";
    // 0 picks a free port.
    int port = 8080;
    // Worker threads, each serving one connection at a time.
    int threads = 16;
    // What a player's own code awards the friend who redeems it, and how often it can be used.
    // 0 coins turns the handing out of own codes off.
    int ownCodeCoins = 25;
    int ownCodeUses = 10;
    // Requests one address, and one device, may make at once (burst) and then a minute; a
    // perMinute of 0 turns that limit off.
    int addressBurst = 60;
    int addressPerMinute = 120;
    int deviceBurst = 10;
    int devicePerMinute = 10;
    // Proxies in front of the service: for a request from one of them, the client's address is
    // the last one in X-Forwarded-For that is not a trusted proxy itself.
    std::vector<std::string> trustedProxies;
    // Connections per address and in all, and the time a request may take to arrive.
    ConnectionLimits connections;
    // Seconds since the epoch; the system clock when empty. Tests set the time.
    std::function<int64_t()> clock;
    // One line per request and per notable event; standard error when empty.
    std::function<void(const std::string&)> log;
};

// httplib listens with a backlog of 5, so a burst of players connecting at once would see
// dropped connection attempts and one-second retries; Linux lets a second listen() widen it.
// Requests come to it through the connection loop, one received request at a time.
class ListeningServer : public httplib::Server {
public:
    bool widenBacklog(int backlog);
    // Hands the bound socket over to its new owner; -1 when none is bound.
    int releaseSocket();
    // Answers the one request in `stream` (see ConnectionLoop::Serve).
    bool answer(httplib::Stream& stream, bool closeAfter, bool& clientClosed);
};

class Service {
public:
    Service(Storage& storage, ServiceOptions options);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Opens the listening socket. The port it listens on, or -1 (bad address, port taken).
    int bind();
    // Serves until stop(); requests under way are answered before it returns. False when it
    // could not serve (not bound).
    bool run();
    // From any thread, also before run() has started; returns at once.
    void stop();

    int port() const { return port_; }

private:
    void routes();
    // Applies the request limits; false when the request was answered with a refusal.
    bool admit(const httplib::Request& req, httplib::Response& res);
    std::string clientAddress(const httplib::Request& req) const;
    void checkin(const httplib::Request& req, httplib::Response& res);
    void coupon(const httplib::Request& req, httplib::Response& res);
    void createOwnCode(const std::string& app, const std::string& device, httplib::Response& res);
    void useCoupon(const std::string& code, const std::string& app, const std::string& device,
                   httplib::Response& res);
    void onlineConfig(const httplib::Request& req, httplib::Response& res);
    void health(const httplib::Request& req, httplib::Response& res);
    void logRequest(const httplib::Request& req, const httplib::Response& res);
    void logLine(const std::string& line, LogPriority priority = LogPriority::Warning);
    int64_t now() const;

    Storage& storage_;
    ServiceOptions options_;
    ListeningServer server_;
    RateLimiter perAddress_;
    RateLimiter perDevice_;
    ConnectionLoop loop_;
    int port_ = -1;
    std::mutex logMutex_;
};

}  // namespace service
