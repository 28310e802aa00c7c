#pragma once
// A web server on a loopback port that misbehaves in one chosen way on every request, on a raw
// socket so that it can do what no well-behaved server library would: hang, close in the
// middle, redirect for ever, send megabytes or never stop sending. One thread per connection;
// the destructor wakes every connection and joins it.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace servicetest {

enum class Fault {
    Hang,               // reads the request, never answers, keeps the connection open
    CloseAtOnce,        // reads the request and closes without a byte
    HalfHeaders,        // a status line and half a header, then closes
    ShortBody,          // promises 100 bytes of body, sends 10, closes
    ShortChunks,        // one chunk of a chunked body, then closes without the last chunk
    NotHttp,            // answers with a line that is no HTTP status line
    ChunkSizeOverflow,  // a chunk size past any 64-bit number
    RedirectToItself,   // 302 to the same URL, for ever
    RedirectInCircle,   // 302 to another path, which redirects back
    RedirectToFile,     // 302 to a file:// URL
    HugeDeclared,       // 200 with a Content-Length of 8 MiB, and sends them
    HugeUndeclared,     // 200 without a length, 8 MiB of digits, then closes
    Endless,            // 200, chunks of digits without end
    Trickle,            // a header one byte at a time, without end
    OverlongAnswer,     // 200 with 512 KiB of digits: within the client's limit, no answer
};

const char* faultName(Fault fault);
// How GoogleTest prints a fault in test names and messages.
inline void PrintTo(Fault fault, std::ostream* out) {
    *out << faultName(fault);
}

class FaultyServer {
public:
    explicit FaultyServer(Fault fault);
    ~FaultyServer();
    FaultyServer(const FaultyServer&) = delete;
    FaultyServer& operator=(const FaultyServer&) = delete;

    // "http://127.0.0.1:PORT"
    std::string url() const;
    // Requests read so far (every redirect followed counts).
    int requests() const { return requests_.load(); }

private:
    void acceptLoop();
    void serve(int fd);
    // Sends all of `data`; false once the peer is gone or the server stops.
    bool sendAll(int fd, const std::string& data);
    // Waits up to `ms` for the server to stop; true when it did.
    bool stopWithin(int ms);

    Fault fault_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::string firstPath_;
    std::vector<int> connections_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

}  // namespace servicetest
