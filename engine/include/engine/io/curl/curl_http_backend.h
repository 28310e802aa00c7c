#pragma once
// The desktop HTTP backend: plain http on a socket of its own (plain_http_get.h), https on
// libcurl, opened by the first https request (the game web service on the player's machine is
// plain http, and libcurl with the libraries under it holds some 8 MB once loaded).
//   implemented: GET over http and https, request headers, redirects (up to the limit, http and
//                https only), connect and total timeouts, a response body limit (checked against
//                Content-Length first, then while receiving), a connection closed before the
//                end of the headers taken as no response, one worker thread that runs the
//                requests one at a time in the order they were sent.
//   not implemented: other methods, request bodies, cookies, content decoding, proxies set
//                from code (curl's environment variables still apply).
//   null twin: engine::NullHttpBackend (engine/http_client.h).
// Shutdown (the destructor): the transfer in progress is aborted and every request not yet done
// completes with kHttpErrorCancelled; the worker is joined before the destructor returns.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/io/http_client.h"

namespace engine {

class CurlHttpBackend : public HttpBackend {
public:
    // How plain http travels: on the backend's own socket code, or (to compare the two) through
    // libcurl like https.
    enum class Transport { Auto, Libcurl };

    // With startNow false, requests wait, in order, until start(): the desktop starts the worker
    // after its first frame, so that requests do not hold up the window.
    explicit CurlHttpBackend(bool startNow = true, Transport transport = Transport::Auto);
    void start();
    ~CurlHttpBackend() override;
    CurlHttpBackend(const CurlHttpBackend&) = delete;
    CurlHttpBackend& operator=(const CurlHttpBackend&) = delete;

    void perform(const HttpRequest& request, const HttpLimits& limits, Completion done) override;

private:
    struct Job {
        HttpRequest request;
        HttpLimits limits;
        Completion done;
    };
    struct Curl;
    void run();
    // One request to its end, redirects followed; on the worker.
    HttpResponse fetch(const HttpRequest& request, const HttpLimits& limits);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool started_ = false;  // under mutex_
    // Set under mutex_; read without it by the transfer in progress to abort itself.
    std::atomic<bool> stopping_{false};
    const Transport transport_;
    std::unique_ptr<Curl> curl_;  // the worker's only
    std::thread worker_;
};

}  // namespace engine
