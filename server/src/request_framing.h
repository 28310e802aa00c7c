#pragma once
// Where the first request in a connection's received bytes ends, read from its head alone, so a
// request can be taken in whole before a worker sees it, and one that no client of ours sends
// (an oversized head or body, a chunked body) is refused before any of it is waited for.

#include <cstddef>
#include <string_view>

namespace service {

struct FramingLimits {
    // Request line and headers, with the blank line that ends them.
    size_t maxHead = 8192;
    // Nothing the service serves takes a body; a small one is read and ignored.
    size_t maxBody = 1024;
};

struct Framing {
    enum class State { NeedMore, Complete, Refused };
    State state = State::NeedMore;
    // Complete: the request, head and body, is received[begin, end) (blank lines before it are
    // skipped); the next one starts at `end`.
    size_t begin = 0;
    size_t end = 0;
    // Refused: the status to answer with, and why.
    int status = 0;
    const char* reason = "";
};

Framing frameRequest(std::string_view received, const FramingLimits& limits);

}  // namespace service
