#pragma once
// Reads one HTTP/1.1 response from wherever its bytes come from: the status line and headers
// (interim 1xx answers skipped), then the body by Content-Length, chunked, or up to the end of
// the connection, within the body limit. Every byte comes from a server we do not control.

#include <string>

#include "engine/io/http_client.h"

namespace engine {

// The bytes of a response as they arrive: a socket, or a buffer handed out in pieces.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Appends what arrives to `into` and returns true; false, appending nothing, at the end of
    // the bytes (error empty) or on a failure (error set).
    virtual bool receive(std::string& into, std::string& error) = 0;
    // The transfer was stopped from outside: its failure reads kHttpErrorCancelled.
    virtual bool cancelled() const = 0;
};

struct PlainHttpResult {
    // A redirect is a response too: succeeded, with its status and body.
    HttpResponse response;
    // Set when the answer is a redirect to follow (its Location, not resolved yet).
    std::string redirectTo;
};

PlainHttpResult readHttpResponse(ByteSource& source, const HttpLimits& limits);

}  // namespace engine
