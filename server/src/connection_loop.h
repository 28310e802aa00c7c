#pragma once
// Takes requests off the network for a pool of workers. One thread accepts the connections and
// receives every request in whole, head and body, before a worker sees it, so a slow or silent
// client costs a buffer and never a worker. It bounds the connections one address may hold and
// the time a request may take to arrive, refuses at once what no client of ours sends (see
// request_framing.h), and answers pipelined requests one after another on their connection.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "request_framing.h"

namespace service {

struct ConnectionLimits {
    // Open connections one address may hold (0: no limit) and all addresses together.
    int perAddress = 32;
    int total = 1000;
    // Seconds for the whole of one request to arrive, from the moment it is awaited.
    double requestSeconds = 5;
    // Seconds a kept-alive connection may stay silent before its next request.
    double idleSeconds = 2;
    int requestsPerConnection = 1000;
    FramingLimits framing;
    // Trusted proxies: their connections count only against the total.
    std::vector<std::string> exemptAddresses;
};

class ConnectionLoop {
public:
    // Answers the one request in `stream`, on a worker thread. `closeAfter`: the answer must tell
    // the client the connection ends; `clientClosed` is set when the client asked for that. False
    // when the connection cannot go on.
    using Serve = std::function<bool(httplib::Stream& stream, bool closeAfter, bool& clientClosed)>;
    using Log = std::function<void(const std::string&)>;

    ConnectionLoop(ConnectionLimits limits, int workers, Serve serve, Log log);
    ~ConnectionLoop();
    ConnectionLoop(const ConnectionLoop&) = delete;
    ConnectionLoop& operator=(const ConnectionLoop&) = delete;

    // Serves on a bound, listening socket, which it closes at the end, until stop(); requests
    // under way are answered before it returns. False when it could not start.
    bool run(int listenSocket);
    // From any thread, also before run(); returns at once.
    void stop();

private:
    using Clock = std::chrono::steady_clock;
    struct Connection;

    void acceptAll(Clock::time_point now);
    void receive(Connection& c, Clock::time_point now);
    // Hands the next received request to a worker, refuses it, or waits for more of it.
    void advance(Connection& c, Clock::time_point now);
    void dispatch(Connection& c, size_t begin, size_t end);
    void refuse(Connection& c, int status, const char* reason, Clock::time_point now);
    void awaitRequest(Connection& c, Clock::time_point now, bool afterAnswer);
    void takeReturned(Clock::time_point now);
    // The nearest deadline, after closing the connections that are past theirs.
    Clock::time_point expire(Clock::time_point now);
    void close(int fd);
    void wake();

    const ConnectionLimits limits_;
    // limits_.total, or less when the process may not open that many descriptors.
    int total_ = 0;
    const int workers_;
    Serve serve_;
    Log log_;
    std::atomic<bool> stopping_{false};
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    int listen_ = -1;
    Clock::time_point acceptPausedUntil_{};
    std::unique_ptr<httplib::ThreadPool> pool_;
    std::unordered_map<int, std::unique_ptr<Connection>> connections_;
    std::unordered_map<std::string, int> perAddress_;

    // Connections the workers are done with: (socket, keep it open).
    std::mutex returnedMutex_;
    std::deque<std::pair<int, bool>> returned_;
};

}  // namespace service
