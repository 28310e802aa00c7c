/*
 * Gives each test its own store, reached either as a storage object in the process or through
 * command-line flags for a child process, and runs the service on a thread for tests that need it
 * in-process. A store is created once and can then be opened repeatedly on the same data; its
 * destructor drops the database and deletes the folder.
 */
#include "service_harness.h"

#include <httplib.h>
#include <stdlib.h>

#include <filesystem>

#include "postgres_cluster.h"

namespace service::testing {
namespace fs = std::filesystem;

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

bool StorageUnderTest::create(const std::string& kind, std::string& error) {
    kind_ = kind;
    std::string pattern = (fs::temp_directory_path() / "brisk-service-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        error = "cannot make a temporary folder";
        return false;
    }
    folder_ = pattern;
    // The SQLite file isn't made here; it appears when the store is first opened.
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

std::vector<std::string> StorageUnderTest::flags() const {
    // Must name the same file as open(), so that a child process and the test see the same data.
    if (kind_ == "sqlite") return {"--sqlite", folder_ + "/service.db"};
    return {"--postgres", conninfo_};
}

HttpAnswer httpGet(int port, const std::string& target) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(10, 0);
    client.set_read_timeout(30, 0);
    HttpAnswer answer;
    // Without a response the answer keeps its status of 0, which tests use to detect a dead
    // server.
    if (auto res = client.Get(target.c_str())) {
        answer.status = res->status;
        answer.body = res->body;
    }
    return answer;
}

std::string encodeQueryValue(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so bytes from 0x80 up don't turn negative and index outside kHex.
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first: & is 0x26, so it becomes %26.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool RunningService::start(Storage& storage, ServiceOptions options) {
    stop();
    options.port = 0;
    service_ = std::make_unique<Service>(storage, std::move(options));
    // Binding happens before the thread starts, so the port is known and a failure can be returned
    // to the caller.
    port_ = service_->bind();
    if (port_ < 0) return false;
    thread_ = std::thread([this] { service_->run(); });
    return true;
}

void RunningService::stop() {
    // run() has to be told to end before the join, or the join would wait forever; the service is
    // destroyed only once its thread is gone.
    if (service_) service_->stop();
    if (thread_.joinable()) thread_.join();
    service_.reset();
    port_ = -1;
}

}  // namespace service::testing
