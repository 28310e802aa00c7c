#pragma once
// The browser's HTTP backend on fetch().
//   implemented: GET with request headers, a total timeout (an AbortController), the response
//                body limit (checked against Content-Length first, then piece by piece as the
//                body is read, so an endless body stops at the limit), any number of requests
//                at once, completions on the page's one thread.
//   not implemented: the connect timeout apart from the total one, a redirect limit (the
//                browser follows up to 20), other methods, request bodies. A request to another
//                origin needs that server to allow it (CORS); when it does not, the browser
//                gives no response and the request ends with "no network".
//   null twin: engine::NullHttpBackend (engine/io/http_client.h).
// Shutdown (the destructor): every request still under way completes with kHttpErrorCancelled
// and its fetch is aborted; a late answer from the browser finds nothing to call.

#include <cstdint>
#include <map>

#include "engine/io/http_client.h"

namespace engine {

class FetchHttpBackend : public HttpBackend {
public:
    FetchHttpBackend() = default;
    ~FetchHttpBackend() override;
    FetchHttpBackend(const FetchHttpBackend&) = delete;
    FetchHttpBackend& operator=(const FetchHttpBackend&) = delete;

    void perform(const HttpRequest& request, const HttpLimits& limits, Completion done) override;

    // Called from the page's script when fetch() settles (not for the game's own use).
    static void finish(uint32_t id, int status, const char* body, int bodyLength,
                       const char* error);

private:
    struct Pending {
        std::string tag;
        Completion done;
    };
    std::map<uint32_t, Pending> pending_;
};

}  // namespace engine
