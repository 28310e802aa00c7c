#pragma once
// What the service tests stand on: a fresh, empty storage of either kind, the real service on a
// loopback port over it, and a small HTTP client.

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "service.h"
#include "storage.h"

namespace service::testing {

// "sqlite" or "postgres", as a test parameter.
inline const std::vector<std::string> kBackends = {"sqlite", "postgres"};

class StorageUnderTest {
public:
    ~StorageUnderTest();
    // A new empty store: an SQLite file in a temporary folder, or a new database of the
    // run's PostgreSQL cluster.
    bool create(const std::string& kind, std::string& error);
    // A new storage object on the same data, as a restarted service would open it.
    std::unique_ptr<Storage> open(std::string& error) const;
    // Runs SQL statements on the store directly, as an older service or an operator would have.
    bool execute(const std::string& sql, std::string& error) const;
    // The command-line flags that name this store.
    std::vector<std::string> flags() const;
    // A scratch folder for the test's files.
    const std::string& folder() const { return folder_; }

private:
    std::string kind_;
    std::string folder_;
    std::string database_;
    std::string conninfo_;
};

struct HttpAnswer {
    // 0 when no answer came.
    int status = 0;
    std::string body;
};

HttpAnswer httpGet(int port, const std::string& target);

// Percent-encodes every byte but A-Z a-z 0-9 - . _ ~, as the game's client does.
std::string encodeQueryValue(const std::string& text);

// The service served from a thread of the test process.
class RunningService {
public:
    ~RunningService() { stop(); }
    // Binds to a free loopback port and starts serving; false when it cannot bind.
    bool start(Storage& storage, ServiceOptions options);
    void stop();
    int port() const { return port_; }
    HttpAnswer get(const std::string& target) const { return httpGet(port_, target); }

private:
    std::unique_ptr<Service> service_;
    std::thread thread_;
    int port_ = -1;
};

}  // namespace service::testing

namespace service::testing {

// One answer read off a raw connection.
struct RawAnswer {
    int status = 0;
    // Header names in lower case.
    std::map<std::string, std::string> headers;
    std::string body;
};

// A plain TCP connection to the service, for what no HTTP client library sends: pipelined
// requests, bodies on GET, heads that never end. `from` is the loopback address it comes from
// (any of 127.0.0.0/8), so a test can play several players' addresses.
class RawConnection {
public:
    RawConnection(int port, const std::string& from = "127.0.0.1");
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    bool send(const std::string& bytes);
    void shutdownWrite();
    // The answers that arrive until `count` are in, the service closes, or `seconds` pass.
    std::vector<RawAnswer> answers(size_t count, double seconds = 10);
    // True when the service closes the connection (after any answers) within `seconds`.
    bool closedWithin(double seconds);

private:
    int fd_ = -1;
    std::string received_;
    bool closed_ = false;
    bool readSome(double seconds);
};

// "GET TARGET HTTP/1.1" with a Host header and `extra` header lines (each ending in CRLF).
std::string getRequest(const std::string& target, const std::string& extra = "");

}  // namespace service::testing
