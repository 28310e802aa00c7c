#pragma once
// A GET over plain http on a socket of our own, for the desktop backend: the game web service
// speaks plain http on the player's machine, and libcurl with its ~30 libraries (OpenSSL, GnuTLS,
// Kerberos, LDAP...) holds some 8 MB of memory once loaded. HTTP/1.1 with "Connection: close";
// bodies by Content-Length, chunked, or up to the end of the connection. The same bounds as the
// libcurl path: connect and total timeouts (the name lookup included), the body limit (checked
// against Content-Length first, then while receiving), a connection closed before the end of
// the headers or of a promised body is no response. Redirects are handed back to the caller.

#include <atomic>
#include <chrono>
#include <string>

#include "engine/io/http_client.h"
#include "http_response_reader.h"

namespace engine {

// The parts of an "http://host[:port]/path?query" URL; false when it is not one (or holds
// characters a request line cannot carry).
struct HttpUrl {
    std::string host;  // without the brackets of an IPv6 literal
    std::string port;
    std::string target;     // path and query, "/" at least
    std::string authority;  // host[:port] as written, for the Host header
};
bool parseHttpUrl(const std::string& url, HttpUrl& out);

// The URL a Location header points to, taken against the URL that answered.
std::string resolveLocation(const std::string& base, const std::string& location);

// One request, no redirects followed. `deadline` bounds the whole transfer; `stopping` aborts it
// (the result is then kHttpErrorCancelled). Failures carry the same error kinds as the libcurl
// path ("cannot connect: ...", "timed out: ...", "transfer failed: ..." ...).
PlainHttpResult plainHttpGet(const HttpUrl& url, const HttpRequest& request,
                             const HttpLimits& limits,
                             std::chrono::steady_clock::time_point deadline,
                             const std::atomic<bool>& stopping);

}  // namespace engine
