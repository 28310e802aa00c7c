// The web service's requests: any query text on any of its paths, through the real service on a
// loopback port (SQLite in a temporary folder).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "service.h"
#include "storage.h"

namespace {

struct Running {
    std::unique_ptr<service::Storage> storage;
    std::unique_ptr<service::Service> service;
    std::thread thread;
    int port = -1;
};

Running& running() {
    static Running* r = [] {
        auto* r = new Running;
        auto dir = std::filesystem::temp_directory_path() /
                   ("brisk-fuzz-service-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::string error;
        r->storage = service::openSqliteStorage((dir / "service.db").string(), error);
        if (!r->storage) __builtin_trap();
        r->storage->setConfig("ad_type", "1");
        service::ServiceOptions options;
        options.port = 0;
        options.threads = 4;
        options.log = [](const std::string&) {};
        // Every input comes from loopback, thousands a second: the limits would answer them all.
        options.addressPerMinute = 0;
        options.devicePerMinute = 0;
        options.connections.perAddress = 0;
        r->service = std::make_unique<service::Service>(*r->storage, options);
        r->port = r->service->bind();
        if (r->port <= 0) __builtin_trap();
        r->thread = std::thread([r] { r->service->run(); });
        return r;
    }();
    return *r;
}

void exchange(int port, const std::string& request) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) __builtin_trap();
    // A reply that stalls for 5 seconds makes read() fail, which ends the loop below instead of
    // hanging the run.
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    (void)!::write(fd, request.data(), request.size());
    ::shutdown(fd, SHUT_WR);
    // The reply is read only to wait for the service to finish; its content is thrown away.
    char buf[4096];
    while (::read(fd, buf, sizeof buf) > 0) {
    }
    ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* kPaths[] = {"/coupon.php", "/checkin.php", "/config.json", "/health", "/"};
    if (size == 0) return 0;
    std::string path = kPaths[data[0] % 5];
    // A device of the right shape comes last, so the fuzzed query reaches the coupon actions.
    std::string query(reinterpret_cast<const char*>(data + 1), size - 1);
    query += "&device=fuzz-device-000001";
    exchange(running().port, "GET " + path + "?" + query +
                                 " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    return 0;
}
