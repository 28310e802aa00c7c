/*
 * Lets a request that has already been received be read like a stream, while the answer goes out
 * through the socket. Reading copies from memory and advances a position; only writing and its
 * wait for room depend on the peer.
 */
#include "request_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace service {

RequestStream::RequestStream(int socket, std::string_view request, std::string address, int port,
                             int writeTimeoutMs)
    : socket_(socket),
      request_(request),
      address_(std::move(address)),
      port_(port),
      writeTimeoutMs_(writeTimeoutMs) {}

bool RequestStream::is_readable() const {
    return read_ < request_.size();
}

bool RequestStream::is_writable() const {
    pollfd p{socket_, POLLOUT, 0};
    // An error or hang-up also ends the poll, so POLLOUT itself is tested.
    return ::poll(&p, 1, writeTimeoutMs_) == 1 && (p.revents & POLLOUT);
}

// Returns 0 once the request is used up, and never waits for more bytes.
ssize_t RequestStream::read(char* ptr, size_t size) {
    size_t n = std::min(size, request_.size() - read_);
    std::memcpy(ptr, request_.data() + read_, n);
    read_ += n;
    return static_cast<ssize_t>(n);
}

ssize_t RequestStream::write(const char* ptr, size_t size) {
    // The socket is non-blocking (the connection loop reads it); wait for room, within the bound.
    size_t sent = 0;
    while (sent < size) {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which by default ends the process.
        ssize_t n = ::send(socket_, ptr + sent, size - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The timeout applies to each wait for room, not to the write as a whole.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && is_writable()) continue;
        // Also returned when part of the data has gone out.
        return -1;
    }
    return static_cast<ssize_t>(sent);
}

void RequestStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    ip = address_;
    port = port_;
}

void RequestStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t length = sizeof addr;
    ip.clear();
    port = 0;
    // On failure the address stays empty and the port 0, as for a socket that is neither IPv4 nor
    // IPv6.
    if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&addr), &length) != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        auto* in = reinterpret_cast<sockaddr_in*>(&addr);
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&addr);
        ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        port = ntohs(in6->sin6_port);
    }
    ip = text;
}

}  // namespace service
