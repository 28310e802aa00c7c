/*
 * Gives a test its own store, serves it from a thread of the test process and talks to it through
 * an HTTP client or a bare socket. StorageUnderTest makes the store and opens Storage objects on
 * it; RunningService serves one of those, so it has to be stopped before that object goes away.
 * RawConnection collects incoming bytes in one buffer, from which answers() cuts complete
 * responses while closedWithin() only adds to it. Failures come back as false, an empty pointer,
 * status 0 or an error text, and the test decides what they mean.
 */
#include "service_harness.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include <filesystem>

#include "postgres_cluster.h"

namespace service::testing {
namespace fs = std::filesystem;

// Undoes only what create() got done, since a name that is still empty means there is nothing to
// remove. Failures are dropped, and the error_code overload keeps remove_all from throwing out of
// a destructor.
StorageUnderTest::~StorageUnderTest() {
    if (!database_.empty()) {
        std::string error;
        if (PostgresCluster* cluster = sharedCluster(error)) cluster->dropDatabase(database_);
    }
    if (!folder_.empty()) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
}

// Both kinds get the folder, because tests also keep their own files there. Any kind other than
// "sqlite" is taken as PostgreSQL.
bool StorageUnderTest::create(const std::string& kind, std::string& error) {
    kind_ = kind;
    // mkdtemp writes the final name over the X's, so it needs a writable string. folder_ is set
    // only after it succeeds, so the destructor cannot delete a path that was not made here.
    std::string pattern = (fs::temp_directory_path() / "brisk-service-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        error = "cannot make a temporary folder";
        return false;
    }
    folder_ = pattern;
    if (kind == "sqlite") return true;
    PostgresCluster* cluster = sharedCluster(error);
    if (!cluster) return false;
    database_ = cluster->createDatabase(error);
    if (database_.empty()) return false;
    conninfo_ = cluster->conninfo(database_);
    return true;
}

std::unique_ptr<Storage> StorageUnderTest::open(std::string& error) const {
    if (kind_ == "sqlite") return openSqliteStorage(folder_ + "/service.db", error);
    return openPostgresStorage(conninfo_, 16, error);
}

// Goes around the Storage class with a connection of its own, opened and closed within the call.
bool StorageUnderTest::execute(const std::string& sql, std::string& error) const {
    if (kind_ == "sqlite") {
        sqlite3* db = nullptr;
        bool ok = sqlite3_open(std::string(folder_ + "/service.db").c_str(), &db) == SQLITE_OK;
        char* message = nullptr;
        ok = ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK;
        // The message from sqlite3_exec comes first, then the handle's own error; a null handle
        // means SQLite could not allocate one. The text has to be copied before the free and close
        // below, which also run after a failed open because that can still leave a handle.
        if (!ok) error = message ? message : (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_free(message);
        sqlite3_close(db);
        return ok;
    }
    PGconn* conn = PQconnectdb(conninfo_.c_str());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
        PGresult* r = PQexec(conn, sql.c_str());
        // Only a statement without a result set counts as success here: a SELECT ends in
        // PGRES_TUPLES_OK and gives false.
        ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    // The text belongs to the connection, so it is copied before PQfinish, which is needed even
    // when connecting failed.
    if (!ok) error = PQerrorMessage(conn);
    PQfinish(conn);
    return ok;
}

std::vector<std::string> StorageUnderTest::flags() const {
    if (kind_ == "sqlite") return {"--sqlite", folder_ + "/service.db"};
    return {"--postgres", conninfo_};
}

HttpAnswer httpGet(int port, const std::string& target) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(10, 0);
    client.set_read_timeout(30, 0);
    HttpAnswer answer;
    if (auto res = client.Get(target.c_str())) {
        answer.status = res->status;
        answer.body = res->body;
    }
    return answer;
}

std::string encodeQueryValue(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    // The byte must be unsigned: as a negative char, anything from 0x80 up would give a negative
    // index into kHex. For example '&' is 0x26, so 2 and 6 give "%26".
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Stops an earlier run first, so one object can be started again. The caller's port is replaced by
// 0, and binding happens before the thread starts, so the port or the failure is known on return.
bool RunningService::start(Storage& storage, ServiceOptions options) {
    stop();
    options.port = 0;
    service_ = std::make_unique<Service>(storage, std::move(options));
    port_ = service_->bind();
    if (port_ < 0) return false;
    thread_ = std::thread([this] { service_->run(); });
    return true;
}

// The thread uses service_ until run() returns, so the order is ask, join, destroy. A second call
// finds nothing left to do.
void RunningService::stop() {
    if (service_) service_->stop();
    if (thread_.joinable()) thread_.join();
    service_.reset();
    port_ = -1;
}

}  // namespace service::testing

namespace service::testing {

RawConnection::RawConnection(int port, const std::string& from) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<uint16_t>(port));
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding before connecting fixes the source address; the local port stays 0 and the system
    // picks one. On failure fd_ keeps its -1, which connected() reports.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

RawConnection::~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
}

bool RawConnection::send(const std::string& bytes) {
    size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        // The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write
        // to a closed connection into an error instead of a SIGPIPE that would end the test
        // process.
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return fd_ >= 0;
}

void RawConnection::shutdownWrite() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
}

// Waits once and reads at most once. False means a timeout, an end or an error, and only closed_
// tells a timeout from the end of the connection.
bool RawConnection::readSome(double seconds) {
    if (fd_ < 0 || closed_) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(seconds * 1000)) != 1) return false;
    char buffer[65536];
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) {
        closed_ = true;
        return false;
    }
    received_.append(buffer, static_cast<size_t>(n));
    return true;
}

// Looks in the buffer before it reads, so pipelined answers that came in one packet are cut out
// without waiting. Bytes beyond the last answer stay for the next call.
std::vector<RawAnswer> RawConnection::answers(size_t count, double seconds) {
    std::vector<RawAnswer> out;
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (out.size() < count) {
        size_t headEnd = received_.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            RawAnswer a;
            std::string head = received_.substr(0, headEnd);
            // In "HTTP/1.1 200 OK" the status starts at index 9, and atoi stops at the space after
            // it.
            if (head.rfind("HTTP/1.", 0) == 0 && head.size() > 12) a.status = std::atoi(&head[9]);
            size_t line = head.find("\r\n");
            while (line != std::string::npos) {
                // The head was cut before its blank line, so the last header has no CRLF after it:
                // next is npos and the header runs to the end.
                size_t next = head.find("\r\n", line + 2);
                std::string h = head.substr(
                    line + 2, next == std::string::npos ? std::string::npos : next - line - 2);
                size_t colon = h.find(':');
                if (colon != std::string::npos) {
                    std::string name = h.substr(0, colon);
                    for (char& c : name) c = static_cast<char>(std::tolower(c));
                    size_t v = h.find_first_not_of(' ', colon + 1);
                    a.headers[name] = v == std::string::npos ? "" : h.substr(v);
                }
                line = next;
            }
            size_t length =
                a.headers.count("content-length") ? std::stoul(a.headers["content-length"]) : 0;
            // Until the whole body is in, the parsed head is dropped and parsed again after the
            // next read. With headEnd at 40 and a length of 2, 46 bytes are needed.
            if (received_.size() >= headEnd + 4 + length) {
                a.body = received_.substr(headEnd + 4, length);
                received_.erase(0, headEnd + 4 + length);
                out.push_back(std::move(a));
                continue;
            }
        }
        double left = std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0 || !readSome(left)) break;
    }
    return out;
}

bool RawConnection::closedWithin(double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!closed_) {
        double left = std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        // The result is ignored because false may be just a timeout; the loop looks at closed_
        // instead.
        readSome(left);
    }
    return true;
}

std::string getRequest(const std::string& target, const std::string& extra) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

}  // namespace service::testing
