#include "connection_loop.h"

#include "log_line.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "request_stream.h"

namespace service {
namespace {

constexpr int kWriteTimeoutMs = 5000;
// A refused client may still be sending; its bytes are read and dropped for this long after the
// answer, so closing does not reset the connection before the answer is read.
constexpr auto kDrainTime = std::chrono::milliseconds(500);

const char* statusText(int status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 408:
            return "Request Timeout";
        case 413:
            return "Payload Too Large";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 501:
            return "Not Implemented";
        default:
            return "Service Unavailable";
    }
}

// A short answer that ends the connection, written at once without waiting for room.
void sendRefusal(int fd, int status, const std::string& body, int retryAfter) {
    std::string text = "HTTP/1.1 " + std::to_string(status) + " " + statusText(status) +
                       "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\nConnection: close\r\n";
    if (retryAfter > 0) text += "Retry-After: " + std::to_string(retryAfter) + "\r\n";
    text += "\r\n" + body;
    (void)!::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Connections beyond the descriptors the process may open would fail in accept() unanswered:
// the soft limit is raised as far as allowed, and the connection limit kept below it, with a
// margin for the storage's files and connections.
int descriptorsFor(int connections, const ConnectionLoop::Log& log) {
    constexpr rlim_t kMargin = 64;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return connections;
    rlim_t wanted = static_cast<rlim_t>(connections) + kMargin;
    if (limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur =
            limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    if (limit.rlim_cur >= wanted) return connections;
    int allowed = limit.rlim_cur > kMargin ? static_cast<int>(limit.rlim_cur - kMargin) : 1;
    if (log)
        log("at most " + std::to_string(allowed) + " connections: the process may open " +
            std::to_string(limit.rlim_cur) + " descriptors");
    return allowed;
}

std::string peerAddress(const sockaddr_storage& addr, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    port = 0;
    if (addr.ss_family == AF_INET) {
        auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        auto* in6 = reinterpret_cast<const sockaddr_in6*>(&addr);
        ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        port = ntohs(in6->sin6_port);
    }
    return text;
}

}  // namespace

struct ConnectionLoop::Connection {
    int fd = -1;
    std::string address;
    int port = 0;
    bool exempt = false;
    std::string received;
    // The request awaited must be in whole by `deadline`; a connection still silent at
    // `idleUntil` is closed without an answer.
    Clock::time_point deadline;
    Clock::time_point idleUntil;
    // A worker has it; the loop does not touch it then.
    bool busy = false;
    bool peerClosed = false;
    // Refused: reading and dropping until `deadline`, then closed.
    bool draining = false;
    int served = 0;
    // The request a worker answers: received[begin, end).
    size_t begin = 0;
    size_t end = 0;
};

ConnectionLoop::ConnectionLoop(ConnectionLimits limits, int workers, Serve serve, Log log)
    : limits_(std::move(limits)),
      workers_(std::max(1, workers)),
      serve_(std::move(serve)),
      log_(std::move(log)) {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
    }
}

ConnectionLoop::~ConnectionLoop() {
    if (wakeRead_ >= 0) ::close(wakeRead_);
    if (wakeWrite_ >= 0) ::close(wakeWrite_);
}

void ConnectionLoop::stop() {
    stopping_ = true;
    wake();
}

void ConnectionLoop::wake() {
    char byte = 1;
    (void)!::write(wakeWrite_, &byte, 1);
}

bool ConnectionLoop::run(int listenSocket) {
    if (listenSocket < 0 || wakeRead_ < 0) {
        if (listenSocket >= 0) ::close(listenSocket);
        return false;
    }
    listen_ = listenSocket;
    ::fcntl(listen_, F_SETFL, ::fcntl(listen_, F_GETFL) | O_NONBLOCK);
    total_ = descriptorsFor(limits_.total, log_);
    pool_ = std::make_unique<httplib::ThreadPool>(static_cast<size_t>(workers_));
    std::vector<pollfd> polled;
    while (!stopping_) {
        Clock::time_point now = Clock::now();
        Clock::time_point next = expire(now);
        polled.clear();
        polled.push_back({wakeRead_, POLLIN, 0});
        bool accepting = now >= acceptPausedUntil_;
        polled.push_back({accepting ? listen_ : -1, POLLIN, 0});
        for (auto& [fd, c] : connections_) {
            if (!c->busy) polled.push_back({fd, POLLIN, 0});
        }
        if (!accepting) next = std::min(next, acceptPausedUntil_);
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
        int ready = ::poll(polled.data(), polled.size(),
                           static_cast<int>(std::clamp<long long>(wait, 0, 1000)));
        if (ready < 0 && errno != EINTR) break;
        now = Clock::now();
        if (polled[0].revents) {
            char drain[64];
            while (::read(wakeRead_, drain, sizeof drain) > 0) {
            }
        }
        takeReturned(now);
        for (size_t i = 2; i < polled.size(); ++i) {
            if (!polled[i].revents) continue;
            auto it = connections_.find(polled[i].fd);
            if (it != connections_.end() && !it->second->busy) receive(*it->second, now);
        }
        if (polled[1].revents) acceptAll(now);
    }
    ::close(listen_);
    listen_ = -1;
    // Answers under way go out; then every connection is closed.
    pool_->shutdown();
    takeReturned(Clock::now());
    std::vector<int> open;
    for (auto& [fd, c] : connections_) open.push_back(fd);
    for (int fd : open) close(fd);
    pool_.reset();
    return true;
}

void ConnectionLoop::acceptAll(Clock::time_point now) {
    for (;;) {
        sockaddr_storage addr{};
        socklen_t length = sizeof addr;
        int fd = ::accept4(listen_, reinterpret_cast<sockaddr*>(&addr), &length,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // Out of descriptors or memory: try again shortly rather than spin.
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                acceptPausedUntil_ = now + std::chrono::milliseconds(100);
            return;
        }
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->address = peerAddress(addr, c->port);
        c->exempt = std::find(limits_.exemptAddresses.begin(), limits_.exemptAddresses.end(),
                              c->address) != limits_.exemptAddresses.end();
        bool full = static_cast<int>(connections_.size()) >= total_;
        int& held = perAddress_[c->address];
        bool addressFull = !c->exempt && limits_.perAddress > 0 && held >= limits_.perAddress;
        if (full || addressFull) {
            const char* status = full ? "503" : "429";
            sendRefusal(fd, full ? 503 : 429, "too many connections", 1);
            ::close(fd);
            if (held == 0) perAddress_.erase(c->address);
            if (log_)
                log_(std::string("refused status=") + status + " why=\"too many connections\"");
            continue;
        }
        ++held;
        awaitRequest(*c, now, false);
        connections_.emplace(fd, std::move(c));
    }
}

void ConnectionLoop::awaitRequest(Connection& c, Clock::time_point now, bool afterAnswer) {
    auto seconds = [](double s) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    };
    c.deadline = now + seconds(limits_.requestSeconds);
    c.idleUntil = afterAnswer ? now + seconds(limits_.idleSeconds) : c.deadline;
}

void ConnectionLoop::receive(Connection& c, Clock::time_point now) {
    // Enough for the largest request that is taken, and the blank lines a client may send ahead.
    const size_t cap = limits_.framing.maxHead + limits_.framing.maxBody + 64;
    char buffer[4096];
    while (c.received.size() < cap || c.draining) {
        size_t room = c.draining ? sizeof buffer : std::min(sizeof buffer, cap - c.received.size());
        ssize_t n = ::recv(c.fd, buffer, room, 0);
        if (n > 0) {
            if (!c.draining) c.received.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        c.peerClosed = true;  // end of stream, or the connection failed
        break;
    }
    if (c.draining) {
        if (c.peerClosed) close(c.fd);
        return;
    }
    advance(c, now);
}

void ConnectionLoop::advance(Connection& c, Clock::time_point now) {
    Framing f = frameRequest(c.received, limits_.framing);
    switch (f.state) {
        case Framing::State::Complete:
            dispatch(c, f.begin, f.end);
            return;
        case Framing::State::Refused:
            refuse(c, f.status, f.reason, now);
            return;
        case Framing::State::NeedMore:
            if (c.peerClosed) close(c.fd);
            return;
    }
}

void ConnectionLoop::dispatch(Connection& c, size_t begin, size_t end) {
    c.busy = true;
    c.begin = begin;
    c.end = end;
    ++c.served;
    bool closeAfter = stopping_ || c.served >= limits_.requestsPerConnection;
    Connection* conn = &c;
    pool_->enqueue([this, conn, closeAfter] {
        RequestStream stream(
            conn->fd, std::string_view(conn->received).substr(conn->begin, conn->end - conn->begin),
            conn->address, conn->port, kWriteTimeoutMs);
        bool clientClosed = false;
        bool ok = serve_(stream, closeAfter, clientClosed);
        conn->received.erase(0, conn->end);
        bool keep = ok && !closeAfter && !clientClosed;
        {
            std::lock_guard lock(returnedMutex_);
            returned_.emplace_back(conn->fd, keep);
        }
        wake();
    });
}

void ConnectionLoop::takeReturned(Clock::time_point now) {
    std::deque<std::pair<int, bool>> done;
    {
        std::lock_guard lock(returnedMutex_);
        done.swap(returned_);
    }
    for (auto [fd, keep] : done) {
        auto it = connections_.find(fd);
        if (it == connections_.end()) continue;
        Connection& c = *it->second;
        c.busy = false;
        if (!keep || stopping_) {
            close(fd);
            continue;
        }
        awaitRequest(c, now, true);
        // A pipelined request may be here already.
        if (!c.received.empty() || c.peerClosed) advance(c, now);
    }
}

void ConnectionLoop::refuse(Connection& c, int status, const char* reason, Clock::time_point now) {
    sendRefusal(c.fd, status, reason, 0);
    if (log_) log_("refused status=" + std::to_string(status) + " why=" + logValue(reason));
    ::shutdown(c.fd, SHUT_WR);
    c.received.clear();
    c.received.shrink_to_fit();
    c.draining = true;
    c.deadline = now + kDrainTime;
    if (c.peerClosed) close(c.fd);
}

ConnectionLoop::Clock::time_point ConnectionLoop::expire(Clock::time_point now) {
    Clock::time_point next = now + std::chrono::seconds(1);
    std::vector<int> late;
    std::vector<int> slow;
    for (auto& [fd, c] : connections_) {
        if (c->busy) continue;
        if (c->draining) {
            if (now >= c->deadline) late.push_back(fd);
        } else if (c->received.empty() && now >= c->idleUntil) {
            late.push_back(fd);
        } else if (now >= c->deadline) {
            (c->received.empty() ? late : slow).push_back(fd);
        } else {
            next = std::min(next, c->received.empty() ? c->idleUntil : c->deadline);
            continue;
        }
    }
    for (int fd : late) close(fd);
    for (int fd : slow) refuse(*connections_.at(fd), 408, "request took too long", now);
    if (!slow.empty()) next = std::min(next, now + kDrainTime);
    return next;
}

void ConnectionLoop::close(int fd) {
    auto it = connections_.find(fd);
    if (it == connections_.end()) return;
    auto held = perAddress_.find(it->second->address);
    if (held != perAddress_.end() && --held->second <= 0) perAddress_.erase(held);
    ::close(fd);
    connections_.erase(it);
}

}  // namespace service
