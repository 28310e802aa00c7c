#include "service.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <unistd.h>

#include <algorithm>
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

int ListeningServer::releaseSocket() {
    return svr_sock_.exchange(INVALID_SOCKET);
}

bool ListeningServer::answer(httplib::Stream& stream, bool closeAfter, bool& clientClosed) {
    return process_request(stream, closeAfter, clientClosed, nullptr);
}

Service::Service(Storage& storage, ServiceOptions options)
    : storage_(storage),
      options_(std::move(options)),
      perAddress_(options_.addressBurst, options_.addressPerMinute),
      perDevice_(options_.deviceBurst, options_.devicePerMinute),
      loop_(
          [this] {
              ConnectionLimits limits = options_.connections;
              for (const auto& proxy : options_.trustedProxies)
                  limits.exemptAddresses.push_back(proxy);
              return limits;
          }(),
          options_.threads,
          [this](httplib::Stream& stream, bool closeAfter, bool& clientClosed) {
              return server_.answer(stream, closeAfter, clientClosed);
          },
          [this](const std::string& line) { logLine(line); }) {
    // Only GET requests with short queries are served; the connection loop bounds the rest.
    server_.set_payload_max_length(1024);
    // What the answers' Keep-Alive header tells clients: the connection loop's own bounds.
    server_.set_keep_alive_timeout(static_cast<time_t>(options_.connections.idleSeconds));
    server_.set_keep_alive_max_count(
        static_cast<size_t>(std::max(1, options_.connections.requestsPerConnection)));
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
    int socket = server_.releaseSocket();
    if (socket != INVALID_SOCKET) ::close(socket);
}

void Service::routes() {
    using httplib::Request;
    using httplib::Response;
    server_.Get("/checkin.php", [this](const Request& q, Response& r) { checkin(q, r); });
    server_.Get("/coupon.php", [this](const Request& q, Response& r) { coupon(q, r); });
    server_.Get("/config.json", [this](const Request& q, Response& r) { onlineConfig(q, r); });
    server_.Get("/health", [this](const Request& q, Response& r) { health(q, r); });
    server_.set_logger([this](const Request& q, const Response& r) { logRequest(q, r); });
    server_.set_pre_routing_handler([this](const Request& q, Response& r) {
        return admit(q, r) ? httplib::Server::HandlerResponse::Unhandled
                           : httplib::Server::HandlerResponse::Handled;
    });
}

std::string Service::clientAddress(const httplib::Request& req) const {
    const auto& proxies = options_.trustedProxies;
    auto trusted = [&](const std::string& a) {
        return std::find(proxies.begin(), proxies.end(), a) != proxies.end();
    };
    if (!trusted(req.remote_addr) || !req.has_header("X-Forwarded-For")) return req.remote_addr;
    // Each proxy appends the address it was reached from; only those added by trusted proxies
    // can be believed, so the client is the last one no trusted proxy stands for.
    std::string chain = req.get_header_value("X-Forwarded-For");
    size_t end = chain.size();
    while (end > 0) {
        size_t comma = chain.rfind(',', end - 1);
        size_t begin = comma == std::string::npos ? 0 : comma + 1;
        std::string entry = chain.substr(begin, end - begin);
        entry.erase(0, entry.find_first_not_of(" \t"));
        entry.erase(entry.find_last_not_of(" \t") + 1);
        if (!isValidAddress(entry)) break;
        if (!trusted(entry)) return entry;
        if (comma == std::string::npos) break;
        end = comma;
    }
    return req.remote_addr;
}

bool Service::admit(const httplib::Request& req, httplib::Response& res) {
    // Health probes come from the operator's monitoring, often many a minute.
    if (req.path == "/health") return true;
    auto now = RateLimiter::Clock::now();
    int retryAfter = 0;
    bool ok = perAddress_.take(clientAddress(req), now, retryAfter);
    std::string device = req.get_param_value("device");
    if (ok && isValidDevice(device)) ok = perDevice_.take(device, now, retryAfter);
    if (ok) return true;
    answer(res, 429, "too many requests");
    res.set_header("Retry-After", std::to_string(retryAfter));
    return false;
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
    return loop_.run(server_.releaseSocket());
}

void Service::stop() {
    loop_.stop();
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
    // Own codes and redemptions are kept per device; a request that names none cannot be told
    // apart from any other.
    std::string device = req.get_param_value("device");
    if (device.empty()) {
        answer(res, 400, "device required");
        return;
    }
    if (!isValidDevice(device)) {
        answer(res, 400, "bad device");
        return;
    }
    if (action == "create") {
        createOwnCode(app, device, res);
    } else {
        useCoupon(req.get_param_value("code"), app, device, res);
    }
}

void Service::createOwnCode(const std::string& app, const std::string& device,
                            httplib::Response& res) {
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
        OwnCode own = storage_.ownCode(c, device);
        switch (own.outcome) {
            case OwnCode::Outcome::Found:
            case OwnCode::Outcome::Created:
                answer(res, 200, own.code);
                return;
            case OwnCode::Outcome::Duplicate:
                continue;
            case OwnCode::Outcome::Failed:
                unavailable(res);
                return;
        }
    }
    logLine("create: no free code found");
    answer(res, 200, "");
}

void Service::useCoupon(const std::string& code, const std::string& app, const std::string& device,
                        httplib::Response& res) {
    // No code of another shape was ever stored: answer without asking the storage.
    if (!isWellFormedCode(code)) {
        answer(res, 200, "0");
        return;
    }
    Redemption r = storage_.redeem(app, canonicalCode(code), device, now());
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
