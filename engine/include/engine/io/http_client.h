#pragma once
// The HTTP client: GET requests run on a backend's worker thread; every completion handler runs
// on the main thread, from the main-thread queue, never on the worker and never inside send().
// Desktop: libcurl (engine_http_curl); elsewhere the null backend answers "no network".
//
// Outcome of a request, as the completion handler sees it:
//   - a response arrived (any status, 200, 404, 500 ...): succeeded = true, status = the final
//     status after redirects, body = the body. Callers check the status themselves.
//   - no response (no network, refused, timeout, body over the limit, too many redirects,
//     cancelled at shutdown): succeeded = false, status = 0, body empty, error = a short text.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

struct HttpResponse {
    // A complete HTTP response arrived, whatever its status.
    bool succeeded = false;
    // Final HTTP status; 0 when no response arrived.
    long status = 0;
    std::string body;
    // Why no response arrived; empty when succeeded.
    std::string error;
    // The request's tag, handed back unchanged.
    std::string tag;
};

struct HttpRequest {
    std::string url;
    std::string tag;
    std::map<std::string, std::string> headers;
    // Runs on the main thread, exactly once, unless the request is dropped with the queue.
    std::function<void(const HttpResponse&)> onComplete;
};

// Bounds every transfer obeys; always set. Tests shorten them.
struct HttpLimits {
    long connectTimeoutMs = 10'000;
    long totalTimeoutMs = 20'000;
    size_t maxBodyBytes = size_t{1} << 20;
    long maxRedirects = 5;
};

// Error texts the client and its backends share, so callers and tests can tell cases apart.
inline constexpr const char* kHttpErrorNoNetwork = "no network";
inline constexpr const char* kHttpErrorCancelled = "cancelled";

// Percent-encodes every byte but the unreserved ones (A-Z a-z 0-9 - . _ ~), so any text can be
// the value of a query parameter ("a&b=c d" -> "a%26b%3Dc%20d").
std::string urlEncodeComponent(std::string_view text);

// Does the transfer. perform() returns at once; `done` is called exactly once, from any thread.
// The client turns that call into a task on the main-thread queue.
class HttpBackend {
public:
    using Completion = std::function<void(HttpResponse)>;
    virtual ~HttpBackend() = default;
    virtual void perform(const HttpRequest& request, const HttpLimits& limits, Completion done) = 0;
};

// Answers every request with "no network". Used wherever no HTTP backend is built.
class NullHttpBackend : public HttpBackend {
public:
    void perform(const HttpRequest& request, const HttpLimits& limits, Completion done) override;
};

class HttpClient {
public:
    static HttpClient& getInstance();

    // Queues the request; the handler runs on the main thread once the queue is drained.
    void send(HttpRequest request);

    // Replaces the backend; nullptr installs the null backend. The old backend is shut down
    // first (its worker joined): requests it still held complete with "cancelled".
    void setBackend(std::unique_ptr<HttpBackend> backend);
    // Shuts the backend down as setBackend(nullptr) does; call before the process exits.
    void shutdown() { setBackend(nullptr); }

    // Requests sent whose handler has not run yet (scripted runs wait for them).
    size_t pendingRequests() const;

    // Limits for requests sent from now on.
    void setLimits(const HttpLimits& limits);
    HttpLimits limits() const;

private:
    HttpClient();
    mutable std::mutex mutex_;
    std::unique_ptr<HttpBackend> backend_;
    HttpLimits limits_;
    // Handlers waiting for their completion, kept on the main thread's side.
    mutable std::mutex handlersMutex_;
    std::unordered_map<uint64_t, std::function<void(const HttpResponse&)>> handlers_;
    uint64_t nextId_ = 1;
};

}  // namespace engine
