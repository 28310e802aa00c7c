/*
 * Finds the end of the first request by locating the blank line after its head and reading the
 * headers that decide the body's length. Nothing is kept between calls: after NeedMore, the caller
 * passes the same bytes again with more behind them.
 */
#include "request_framing.h"

#include <charconv>

namespace service {
namespace {

// Folds ASCII letters only, so the result does not depend on the locale.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

Framing refused(int status, const char* reason) {
    Framing f;
    f.state = Framing::State::Refused;
    f.status = status;
    f.reason = reason;
    return f;
}

}  // namespace

Framing frameRequest(std::string_view received, const FramingLimits& limits) {
    // Blank lines before a request are allowed (a client may end a body with an extra CRLF).
    size_t start = 0;
    while (start + 1 < received.size() && received[start] == '\r' && received[start + 1] == '\n')
        start += 2;
    size_t end = received.find("\r\n\r\n", start);
    if (end == std::string_view::npos) {
        // Checked before the head is complete, so that a head without an end is refused instead of
        // being waited for indefinitely.
        if (received.size() - start > limits.maxHead) return refused(431, "request head too large");
        return {};
    }
    size_t headLength = end + 4 - start;
    if (headLength > limits.maxHead) return refused(431, "request head too large");

    std::string_view head = received.substr(start, end - start);
    // The first line is the request line; headers begin after it. Without a further line the body
    // length stays 0.
    size_t lineEnd = head.find("\r\n");
    size_t body = 0;
    bool hasLength = false;
    while (lineEnd != std::string_view::npos) {
        size_t next = head.find("\r\n", lineEnd + 2);
        std::string_view line =
            head.substr(lineEnd + 2, next == std::string_view::npos ? std::string_view::npos
                                                                    : next - lineEnd - 2);
        lineEnd = next;
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = line.substr(0, colon);
        std::string_view value = trim(line.substr(colon + 1));
        // Refused whatever its value, because the body's length could not be told from the head.
        if (equalsIgnoringCase(name, "transfer-encoding")) {
            return refused(501, "chunked bodies are not taken");
        }
        if (equalsIgnoringCase(name, "content-length")) {
            size_t length = 0;
            auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
            if (ec == std::errc::result_out_of_range) return refused(413, "body too large");
            // The whole value must be digits: "12a" stops early, and "-5" or an empty value does
            // not parse.
            if (ec != std::errc() || p != value.data() + value.size() || value.empty())
                return refused(400, "bad content length");
            // Two lengths that differ leave the request's end in doubt.
            if (hasLength && length != body) return refused(400, "bad content length");
            hasLength = true;
            body = length;
        }
    }
    if (body > limits.maxBody) return refused(413, "body too large");
    // With one blank line (2 bytes), a head of 100 and a body of 5, the total is 107 and the
    // request is [2, 107). Both lengths are within their limits by now, which keeps the sum small.
    size_t total = start + headLength + body;
    if (received.size() < total) return {};
    Framing f;
    f.state = Framing::State::Complete;
    f.begin = start;
    f.end = total;
    return f;
}

}  // namespace service
