#include "service.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

#include "inputs.h"

namespace service {
namespace {

// Codes are drawn from 31^8 possibilities, so a clash is rare; a few tries make a failure to
// find a free one practically impossible unless the storage itself is failing.
constexpr int kCreateAttempts = 8;
constexpr int kListenBacklog = 512;

void answer(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body, "text/plain; charset=utf-8");
    // Every answer is fresh: a cached check-in time or coupon answer would be wrong.
    res.set_header("Cache-Control", "no-store");
}

void unavailable(httplib::Response& res) {
    answer(res, 503, "storage unavailable");
}

// A path is whatever the client sent: keep log lines short and on one line.
std::string printable(const std::string& text) {
    constexpr size_t kMax = 80;
    std::string out;
    for (char c : text.substr(0, kMax)) {
        auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u >= 0x7f) ? '?' : c;
    }
    if (text.size() > kMax) out += "...";
    return out;
}

}  // namespace

bool ListeningServer::widenBacklog(int backlog) {
    return ::listen(svr_sock_, backlog) == 0;
}

Service::Service(Storage& storage, ServiceOptions options)
    : storage_(storage), options_(std::move(options)) {
    int threads = options_.threads < 1 ? 1 : options_.threads;
    server_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // Only GET requests with short queries are served; bound what a client can make us read.
    server_.set_payload_max_length(1024);
    server_.set_read_timeout(5, 0);
    server_.set_write_timeout(5, 0);
    // Idle keep-alive connections hold a worker; short, so shutting down does not wait long.
    server_.set_keep_alive_timeout(2);
    // httplib's default also sets SO_REUSEPORT, which would let a second service start on a
    // taken port and silently share its traffic; a taken port must be an error.
    // An answer goes out as headers and body in two writes: with Nagle's algorithm the body waits
    // for the client's delayed acknowledgement, 40 ms on every kept-alive request (measured with
    // brisk-service-load). Accepted sockets take TCP_NODELAY from the listening one.
    server_.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    });
    server_.set_tcp_nodelay(true);
    routes();
}

Service::~Service() {
    stop();
}

void Service::routes() {
    using httplib::Request;
    using httplib::Response;
    server_.Get("/checkin.php", [this](const Request& q, Response& r) { checkin(q, r); });
    server_.Get("/coupon.php", [this](const Request& q, Response& r) { coupon(q, r); });
    server_.Get("/config.json", [this](const Request& q, Response& r) { onlineConfig(q, r); });
    server_.Get("/health", [this](const Request& q, Response& r) { health(q, r); });
    server_.set_logger([this](const Request& q, const Response& r) { logRequest(q, r); });
}

int Service::bind() {
    if (options_.port == 0) {
        port_ = server_.bind_to_any_port(options_.host);
    } else {
        port_ = server_.bind_to_port(options_.host, options_.port) ? options_.port : -1;
    }
    if (port_ >= 0 && !server_.widenBacklog(kListenBacklog)) logLine("cannot widen the backlog");
    return port_;
}

bool Service::run() {
    if (port_ < 0) return false;
    running_ = true;
    bool ok = true;
    // stop() sets stopping_ before it reads running_; this reads stopping_ after setting
    // running_, so one of the two always sees the other.
    if (!stopping_) ok = server_.listen_after_bind();
    running_ = false;
    return ok;
}

void Service::stop() {
    stopping_ = true;
    // httplib ignores stop() until its loop runs; wait for that unless run() is leaving anyway.
    while (running_ && !server_.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_.stop();
}

int64_t Service::now() const {
    if (options_.clock) return options_.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void Service::checkin(const httplib::Request&, httplib::Response& res) {
    answer(res, 200, std::to_string(now()));
}

void Service::coupon(const httplib::Request& req, httplib::Response& res) {
    std::string action = req.get_param_value("action");
    std::string app = req.get_param_value("app");
    if (action != "create" && action != "use_coupon") {
        answer(res, 400, "unknown action");
        return;
    }
    if (!isValidApp(app)) {
        answer(res, 400, "bad app");
        return;
    }
    if (action == "create") {
        createOwnCode(app, res);
    } else {
        useCoupon(req.get_param_value("code"), app, res);
    }
}

void Service::createOwnCode(const std::string& app, httplib::Response& res) {
    if (options_.ownCodeCoins <= 0 || options_.ownCodeUses <= 0) {
        answer(res, 200, "");
        return;
    }
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        Coupon c;
        c.app = app;
        c.code = generateCode();
        if (c.code.empty()) break;
        c.kind = CouponKind::Player;
        c.coins = options_.ownCodeCoins;
        c.maxUses = options_.ownCodeUses;
        c.createdAt = now();
        switch (storage_.insertCoupon(c)) {
            case InsertOutcome::Inserted:
                answer(res, 200, c.code);
                return;
            case InsertOutcome::Duplicate:
                continue;
            case InsertOutcome::Failed:
                unavailable(res);
                return;
        }
    }
    logLine("create: no free code found");
    answer(res, 200, "");
}

void Service::useCoupon(const std::string& code, const std::string& app, httplib::Response& res) {
    // No code of another shape was ever stored: answer without asking the storage.
    if (!isWellFormedCode(code)) {
        answer(res, 200, "0");
        return;
    }
    Redemption r = storage_.redeem(app, canonicalCode(code), now());
    switch (r.outcome) {
        case Redemption::Outcome::Redeemed:
            answer(res, 200, std::to_string(r.coins));
            return;
        case Redemption::Outcome::NotValid:
            answer(res, 200, "0");
            return;
        case Redemption::Outcome::Failed:
            unavailable(res);
            return;
    }
}

void Service::onlineConfig(const httplib::Request&, httplib::Response& res) {
    auto config = storage_.config();
    if (!config) {
        unavailable(res);
        return;
    }
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : *config) doc[key] = value;
    // Stored values passed the input checks, but a value written by hand into the database
    // could hold broken UTF-8; replace it rather than fail the whole document.
    res.status = 200;
    res.set_content(doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                    "application/json");
    res.set_header("Cache-Control", "no-store");
}

void Service::health(const httplib::Request&, httplib::Response& res) {
    if (storage_.healthy()) {
        answer(res, 200, "ok");
    } else {
        unavailable(res);
    }
}

void Service::logRequest(const httplib::Request& req, const httplib::Response& res) {
    // The path without its query: the query holds codes, which are worth coins.
    std::string action;
    if (req.path == "/coupon.php") {
        action = req.get_param_value("action");
        if (action != "create" && action != "use_coupon") action.clear();
    }
    logLine(requestLogLine(printable(req.method), printable(req.path), action, res.status),
            requestLogPriority(res.status));
}

void Service::logLine(const std::string& line, LogPriority priority) {
    std::lock_guard lock(logMutex_);
    if (options_.log) {
        options_.log(line);
        return;
    }
    static const bool journal = stderrIsJournal();
    std::fprintf(stderr, "%s\n", stderrLogLine(line, priority, journal).c_str());
}

}  // namespace service
