/*
 * Runs a small TCP server on the loopback address that answers each request with one chosen kind
 * of broken, endless or oversized HTTP, for testing how a client copes. The constructor listens
 * and starts an accept thread, which gives every connection its own worker; the worker reads one
 * request head, sends the fault and shuts its write side. A mutex guards the stop flag, the
 * connection list and the remembered first path. Destruction sets the flag, wakes whatever is
 * blocked, joins the threads and only then closes the descriptors.
 */
#include "faulty_server_harness.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace servicetest {

namespace {

// Second stop of the redirect circle. It should differ from the first path a test asks for, or the
// circle shrinks to a page redirecting to itself.
constexpr const char* kElsewhere = "/elsewhere";
// 8 MiB, or 8388608 bytes.
constexpr size_t kHugeBytes = size_t{8} << 20;

// Repeats 0 to 9, so digits(12) is "012345678901" and any piece of the body still reads as a
// number.
std::string digits(size_t n) {
    std::string s(n, '0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('0' + i % 10);
    return s;
}

// The path of "GET /path HTTP/1.1", or "" when the head is not that.
std::string requestPath(const std::string& head) {
    // The path lies between the first two spaces: in "GET /a HTTP/1.1" they are at 3 and 6, giving
    // the two characters "/a". A query string stays attached.
    size_t start = head.find(' ');
    if (start == std::string::npos) return "";
    size_t end = head.find(' ', start + 1);
    if (end == std::string::npos) return "";
    return head.substr(start + 1, end - start - 1);
}

std::string redirectTo(const std::string& location) {
    return "HTTP/1.1 302 Found\r\nLocation: " + location +
           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

}  // namespace

// There is no default case, so a compiler that checks switches over enums can report a fault
// without a name.
const char* faultName(Fault fault) {
    switch (fault) {
        case Fault::Hang:
            return "Hang";
        case Fault::CloseAtOnce:
            return "CloseAtOnce";
        case Fault::HalfHeaders:
            return "HalfHeaders";
        case Fault::ShortBody:
            return "ShortBody";
        case Fault::ShortChunks:
            return "ShortChunks";
        case Fault::NotHttp:
            return "NotHttp";
        case Fault::ChunkSizeOverflow:
            return "ChunkSizeOverflow";
        case Fault::RedirectToItself:
            return "RedirectToItself";
        case Fault::RedirectInCircle:
            return "RedirectInCircle";
        case Fault::RedirectToFile:
            return "RedirectToFile";
        case Fault::HugeDeclared:
            return "HugeDeclared";
        case Fault::HugeUndeclared:
            return "HugeUndeclared";
        case Fault::Endless:
            return "Endless";
        case Fault::Trickle:
            return "Trickle";
        case Fault::OverlongAnswer:
            return "OverlongAnswer";
    }
    return "?";
}

FaultyServer::FaultyServer(Fault fault) : fault_(fault) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port stays 0 from the zeroed struct, so the system picks a free one, which getsockname
    // reads back below. Listening begins before the thread starts, so clients can connect as soon
    // as the constructor returns.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listenFd_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

FaultyServer::~FaultyServer() {
    {
        // Under the lock, acceptLoop has either listed its connection already, to be shut down
        // here, or will see the flag and close it itself. The lock must be released before the
        // joins, because the threads need it to finish.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        // Wakes a blocked accept, recv or send; the descriptors are closed after the joins, so
        // no number is reused while a thread may still use it.
        ::shutdown(listenFd_, SHUT_RDWR);
        for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
    }
    stopped_.notify_all();
    // The acceptor goes first: once it has ended nobody adds workers or connections, so both lists
    // can be walked without the lock.
    acceptor_.join();
    for (std::thread& t : workers_) t.join();
    for (int fd : connections_) ::close(fd);
    ::close(listenFd_);
}

std::string FaultyServer::url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void FaultyServer::acceptLoop() {
    for (;;) {
        int fd = ::accept(listenFd_, nullptr, nullptr);
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) {
            // This connection arrived too late for the destructor's shutdown pass and is in no
            // list, so it is closed here.
            if (fd >= 0) ::close(fd);
            return;
        }
        if (fd < 0) continue;
        connections_.push_back(fd);
        workers_.emplace_back([this, fd] { serve(fd); });
    }
}

bool FaultyServer::sendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // departed client into an error return; otherwise SIGPIPE could end the test process.
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Serves as a sleep that stopping cuts short: true once the server is stopping, false when the
// time has run out. The predicate also covers a stop announced before the wait began.
bool FaultyServer::stopWithin(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return stopped_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

void FaultyServer::serve(int fd) {
    std::string head;
    char buf[1024];
    // The blank line ending the head may be split between two reads, so the whole text so far is
    // searched.
    while (head.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        head.append(buf, static_cast<size_t>(n));
    }
    // Counted only once a full head has arrived, at most once per connection, so each redirect a
    // client follows adds one.
    ++requests_;
    const std::string path = requestPath(head);
    // Only ever shuts the write side: the client sees the end, the descriptor stays ours.
    auto finish = [fd] { ::shutdown(fd, SHUT_WR); };
    switch (fault_) {
        case Fault::Hang:
            // A day in milliseconds, 86400000, which still fits a 32-bit int. In practice the wait
            // ends when the server is destroyed.
            stopWithin(24 * 3600 * 1000);
            return;
        case Fault::CloseAtOnce:
            break;
        case Fault::HalfHeaders:
            sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Le");
            break;
        case Fault::ShortBody:
            // Promises 100 bytes but delivers 10 before the end of the stream.
            sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n1394020800");
            break;
        case Fault::ShortChunks:
            // The chunk itself is whole, hex a being 10 bytes, but the closing zero-length chunk
            // never comes.
            sendAll(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\na\r\n1394020800\r\n");
            break;
        case Fault::NotHttp:
            sendAll(fd, "1394020800\r\n\r\n");
            break;
        case Fault::ChunkSizeOverflow:
            // The chunk size has more hex digits than the 16 that fit in 64 bits.
            sendAll(fd,
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                    "FFFFFFFFFFFFFFFFFFFFFFFF\r\n1394020800\r\n0\r\n\r\n");
            break;
        case Fault::RedirectToItself:
            sendAll(fd, redirectTo(path));
            break;
        case Fault::RedirectInCircle: {
            // The first path asked for and kElsewhere send the client to each other.
            std::string back;
            {
                // Each hop may come on a new connection and so on another worker thread. Asking
                // for /a first gives /a, /elsewhere, /a and so on.
                std::lock_guard<std::mutex> lock(mutex_);
                if (firstPath_.empty()) firstPath_ = path;
                back = firstPath_;
            }
            sendAll(fd, redirectTo(path == kElsewhere ? back : kElsewhere));
            break;
        }
        case Fault::RedirectToFile:
            sendAll(fd, redirectTo("file:///etc/passwd"));
            break;
        case Fault::HugeDeclared:
            sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kHugeBytes) +
                            "\r\n\r\n" + digits(kHugeBytes));
            break;
        case Fault::HugeUndeclared:
            // With no length given, only the shutdown in finish() tells the client that the body
            // is complete.
            sendAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + digits(kHugeBytes));
            break;
        case Fault::Endless: {
            // Hex 10000 is 65536, matching the 0x10000 digits that follow. The loop below sends no
            // final chunk and ends only when sending fails, because the client left or the server
            // is stopping.
            std::string chunk = "10000\r\n" + digits(0x10000) + "\r\n";
            if (!sendAll(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) break;
            while (sendAll(fd, chunk)) {
            }
            break;
        }
        case Fault::Trickle:
            if (!sendAll(fd, "HTTP/1.1 200 OK\r\nX-Wait: ")) break;
            // Adds one byte about every 5 ms to a header line that never ends, so a client timeout
            // that only measures silence would not fire.
            while (!stopWithin(5) && sendAll(fd, "z")) {
            }
            break;
        case Fault::OverlongAnswer:
            // 512 KiB with a correct length: a well-formed answer whose only oddity is its size, a
            // sixteenth of kHugeBytes.
            sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 524288\r\n\r\n" + digits(524288));
            break;
    }
    finish();
}

}  // namespace servicetest
