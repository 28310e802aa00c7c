/*
 * Fetches one plain http URL over a socket of its own, without libcurl. parseHttpUrl splits the
 * URL, then plainHttpGet builds the request, opens a Connection, sends it and lets
 * readHttpResponse pull the answer through receive. The socket does not block: when it is not
 * ready, the code goes through wait, which looks at the deadline and the stop flag at least every
 * kSliceMs. Redirects are reported, not followed; the caller resolves their target with
 * resolveLocation and calls again.
 */
#include "plain_http_get.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "http_text.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

// How often a wait looks at `stopping`.
constexpr int kSliceMs = 50;

// Bytes a request line or header may not carry: controls (CR and LF among them) and spaces.
bool fitsRequestLine(std::string_view s) {
    for (unsigned char c : s)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

bool fitsHeaderValue(std::string_view s) {
    // Spaces and tabs may stand in a value. The unsigned char matters: bytes from 0x80 up pass,
    // where a signed char would make them negative and refuse them.
    for (unsigned char c : s)
        if ((c < ' ' && c != '\t') || c == 0x7f) return false;
    return true;
}

// "scheme:" as an absolute URL starts: a letter, then letters, digits, '+', '-' or '.'
// ("?t=10:30" and "a/b:c" are relative).
bool startsWithScheme(std::string_view s) {
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    size_t colon = s.find(':');
    if (colon == std::string_view::npos || colon == 0 || !letter(s[0])) return false;
    // The characters between the first letter and the colon. In "a/b:c" the slash ends the test,
    // so it counts as a relative path.
    for (char c : s.substr(1, colon - 1))
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    return true;
}

// Why a transfer ended without a response; error texts as the libcurl path gives them.
struct Failure {
    std::string error;
};

// One socket for one request, closed by the destructor. It keeps a reference to the stop flag,
// which must outlive it. Errors travel as strings, empty meaning success, and their opening words
// carry meaning: open looks for "timed out".
class Connection : public ByteSource {
public:
    Connection(Clock::time_point deadline, const std::atomic<bool>& stopping)
        : deadline_(deadline), stopping_(stopping) {}
    ~Connection() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Empty on success, else the error.
    std::string open(const HttpUrl& url, long connectTimeoutMs) {
        // One budget for the lookup and all addresses together: with a connect timeout of 10 s and
        // 3 s left to the deadline, it is 3 s.
        Clock::time_point connectBy =
            std::min(deadline_, Clock::now() + std::chrono::milliseconds(connectTimeoutMs));
        addrinfo* found = nullptr;
        std::string error = resolve(url, connectBy, found);
        if (!error.empty()) return error;
        // Stands only if the list is empty; otherwise each attempt overwrites it, and the last
        // one's error is returned.
        error = "cannot connect: " + url.host + " port " + url.port + ": no address";
        for (addrinfo* a = found; a; a = a->ai_next) {
            error = connectTo(a, connectBy, url);
            if (error.empty()) break;
            // A timeout here means connectBy is used up, so further addresses would have no time.
            // One reported by the system starts with "cannot connect" instead, and the next
            // address is still tried.
            if (cancelled_ || error.rfind("timed out", 0) == 0) break;
        }
        ::freeaddrinfo(found);
        return error;
    }

    // Empty on success, else the error.
    std::string sendAll(const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // send may take a part of the bytes, so the loop goes on from sent. MSG_NOSIGNAL turns
            // a connection closed by the server into an error instead of a SIGPIPE that would end
            // the process.
            ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                std::string error = wait(POLLOUT, deadline_);
                if (!error.empty()) return error;
                continue;
            }
            return std::string("transfer failed: sending the request: ") + std::strerror(errno);
        }
        return {};
    }

    bool receive(std::string& into, std::string& error) override {
        char buf[16384];
        for (;;) {
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n > 0) {
                into.append(buf, static_cast<size_t>(n));
                return true;
            }
            // The server closed the connection. error stays empty, which is how the reader tells
            // an end from a failure; a body without a length ends this way.
            if (n == 0) return false;
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // wait gives an empty string when data is ready, so error is still empty if the
                // next recv meets the end.
                error = wait(POLLIN, deadline_);
                if (!error.empty()) return false;
                continue;
            }
            error = std::string("transfer failed: receiving: ") + std::strerror(errno);
            return false;
        }
    }

    bool cancelled() const override { return cancelled_; }

private:
    // On success the caller owns found and must free it. With AI_NUMERICHOST the first getaddrinfo
    // parses an address and asks no name server, so it can run on this thread.
    std::string resolve(const HttpUrl& url, Clock::time_point by, addrinfo*& found) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICSERV | AI_NUMERICHOST;
        // An address needs no lookup (the service on the player's machine: 127.0.0.1).
        if (::getaddrinfo(url.host.c_str(), url.port.c_str(), &hints, &found) == 0) return {};
        found = nullptr;
        // A name is looked up on a thread of its own, so that the timeouts and a shutdown bound
        // the wait; a lookup given up finishes on its own and frees what it found.
        struct Lookup {
            std::mutex mutex;
            std::condition_variable done;
            bool finished = false;
            int rc = 0;
            addrinfo* result = nullptr;
            ~Lookup() {
                if (result) ::freeaddrinfo(result);
            }
        };
        // Shared by this call and the lookup thread, so whichever lets go last destroys it. If the
        // wait was given up, the destructor frees a result that came too late.
        auto lookup = std::make_shared<Lookup>();
        hints.ai_flags = AI_NUMERICSERV;
        try {
            // Host and port are copied because the detached thread may outlive this call and its
            // url. The slow getaddrinfo runs before the lock is taken, so the waiting side can
            // keep checking the time and the stop flag.
            std::thread([lookup, hints, host = url.host, port = url.port] {
                addrinfo* result = nullptr;
                int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &result);
                std::lock_guard<std::mutex> lock(lookup->mutex);
                lookup->rc = rc;
                lookup->result = result;
                lookup->finished = true;
                lookup->done.notify_all();
            }).detach();
        } catch (const std::system_error&) {
            return "cannot resolve host: " + url.host + ": no thread for the lookup";
        }
        std::unique_lock<std::mutex> lock(lookup->mutex);
        while (!lookup->finished) {
            if (stopping_.load()) {
                cancelled_ = true;
                return kHttpErrorCancelled;
            }
            if (Clock::now() >= by) return "timed out: looking up " + url.host;
            // Wakes when the lookup is done or after at most one slice, since setting the stop
            // flag does not notify this condition.
            lookup->done.wait_until(
                lock, std::min(by, Clock::now() + std::chrono::milliseconds(kSliceMs)));
        }
        if (lookup->rc != 0)
            return "cannot resolve host: " + url.host + ": " + ::gai_strerror(lookup->rc);
        found = lookup->result;
        // Ownership passes to the caller; left in place, the list would be freed with the Lookup
        // while open still walks it.
        lookup->result = nullptr;
        return {};
    }

    std::string connectTo(const addrinfo* a, Clock::time_point by, const HttpUrl& url) {
        // The socket of the address tried before is closed first, as fd_ holds just one.
        if (fd_ >= 0) ::close(fd_);
        // SOCK_NONBLOCK makes connect return at once, usually with EINPROGRESS, so wait can bound
        // it; SOCK_CLOEXEC keeps the socket out of programs started by this process.
        fd_ = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd_ < 0) return std::string("cannot connect: ") + std::strerror(errno);
        int rc = ::connect(fd_, a->ai_addr, a->ai_addrlen);
        if (rc != 0 && errno != EINPROGRESS)
            return "cannot connect: " + url.host + " port " + url.port + ": " +
                   std::strerror(errno);
        if (rc != 0) {
            std::string error = wait(POLLOUT, by);
            // The text is replaced by one naming the host, but it must still begin with "timed
            // out" for open to stop trying.
            if (error.rfind("timed out", 0) == 0)
                return "timed out: connecting to " + url.host + " port " + url.port;
            if (!error.empty()) return error;
            // A writable socket means just that the attempt is over; SO_ERROR says whether it
            // worked, 0 being a connection.
            int soError = 0;
            socklen_t len = sizeof soError;
            ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &len);
            if (soError != 0)
                return "cannot connect: " + url.host + " port " + url.port + ": " +
                       std::strerror(soError);
        }
        return {};
    }

    // Empty once fd_ is ready for `events`; else the error.
    std::string wait(short events, Clock::time_point by) {
        for (;;) {
            if (stopping_.load()) {
                cancelled_ = true;
                return kHttpErrorCancelled;
            }
            // Rounded down to whole milliseconds, so less than 1 ms left already counts as timed
            // out.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(by - Clock::now());
            if (left.count() <= 0) return "timed out: no answer in time";
            pollfd p{fd_, events, 0};
            // With 120 ms left the polls last at most 50, 50 and 20 ms, with the stop flag read
            // before each.
            int rc = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), kSliceMs)));
            // An error or hang-up on the socket also counts as ready; the send, recv or SO_ERROR
            // that follows reports it.
            if (rc > 0) return {};
            if (rc < 0 && errno != EINTR)
                return std::string("transfer failed: ") + std::strerror(errno);
        }
    }

    int fd_ = -1;
    Clock::time_point deadline_;
    const std::atomic<bool>& stopping_;
    // Set where the stop flag is seen, in resolve and wait; readHttpResponse asks for it through
    // cancelled().
    bool cancelled_ = false;
};

}  // namespace

bool parseHttpUrl(const std::string& url, HttpUrl& out) {
    std::string_view u(url);
    if (u.size() < 8 || !lowerEquals(u.substr(0, 7), "http://") || !fitsRequestLine(u))
        return false;
    u.remove_prefix(7);
    size_t slash = u.find_first_of("/?#");
    std::string_view authority = u.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : u.substr(slash);
    rest = rest.substr(0, rest.find('#'));
    // Credentials in the URL are not sent by this client.
    if (authority.empty() || authority.find('@') != std::string_view::npos) return false;
    std::string_view host = authority, port = "80";
    // An IPv6 address, as in "[::1]:8080": the brackets come off the host, as getaddrinfo expects,
    // but stay in the authority for the Host header. Its inner colons must not be taken for the
    // port's.
    if (authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return false;
        host = authority.substr(1, close - 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return false;
            port = after.substr(1);
        }
    } else if (size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    // The checks run in this order so that stoi sees one to five digits and cannot throw: 99999
    // fits an int and is then refused.
    if (host.empty() || port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        std::stoi(std::string(port)) > 65535)
        return false;
    out.host = std::string(host);
    out.port = std::string(port);
    out.authority = std::string(authority);
    out.target = rest.empty() || rest.front() != '/' ? "/" + std::string(rest) : std::string(rest);
    return true;
}

std::string resolveLocation(const std::string& base, const std::string& location) {
    std::string_view loc = trim(location);
    if (startsWithScheme(loc)) return std::string(loc);
    size_t slashes = base.find("//");
    size_t authorityStart = slashes == std::string::npos ? 0 : slashes + 2;
    if (loc.substr(0, 2) == "//")
        return base.substr(0, slashes == std::string::npos ? 0 : slashes) + std::string(loc);
    // The search starts after the authority's "//", or those slashes would pass for the path.
    size_t pathStart = base.find_first_of("/?#", authorityStart);
    std::string origin = base.substr(0, pathStart);
    if (!loc.empty() && loc.front() == '/') return origin + std::string(loc);
    // The path that answered; "/" when the URL has none ("http://host?query"), so that a
    // relative Location cannot run into the host's name.
    std::string path = pathStart == std::string::npos ? "" : base.substr(pathStart);
    // The query goes before the last slash is looked for, because it may hold slashes of its own,
    // as in "/a/b?u=/x/y".
    path = path.substr(0, path.find_first_of("?#"));
    if (path.empty()) path = "/";
    // A query alone replaces the query of the same path; nothing at all (or a fragment) is the
    // URL that answered.
    if (!loc.empty() && loc.front() == '?') return origin + path + std::string(loc);
    if (loc.empty() || loc.front() == '#') return base.substr(0, base.find('#'));
    // Relative to the folder of the path that answered.
    return origin + path.substr(0, path.rfind('/') + 1) + std::string(loc);
}

PlainHttpResult plainHttpGet(const HttpUrl& url, const HttpRequest& request,
                             const HttpLimits& limits, Clock::time_point deadline,
                             const std::atomic<bool>& stopping) {
    PlainHttpResult result;
    // "Connection: close" makes the server end the connection after its answer, which the reader
    // relies on for a body with neither a length nor chunks.
    std::string head = "GET " + url.target + " HTTP/1.1\r\nHost: " + url.authority +
                       "\r\nUser-Agent: Brisk\r\nAccept: */*\r\nConnection: close\r\n";
    for (const auto& [name, value] : request.headers) {
        // Checked before the connection opens, so a bad header costs no traffic. A colon in the
        // name would shift where the value begins.
        if (name.empty() || !fitsRequestLine(name) || name.find(':') != std::string::npos ||
            !fitsHeaderValue(value)) {
            result.response.error = "bad url: the request header '" + name + "' cannot be sent";
            return result;
        }
        head += name + ": " + value + "\r\n";
    }
    head += "\r\n";
    Connection c(deadline, stopping);
    std::string error = c.open(url, limits.connectTimeoutMs);
    if (error.empty()) error = c.sendAll(head);
    if (!error.empty()) {
        result.response.error = c.cancelled() ? std::string(kHttpErrorCancelled) : error;
        return result;
    }
    return readHttpResponse(c, limits);
}

}  // namespace engine
