#include "http_response_reader.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "http_text.h"

namespace engine {
namespace {

// Headers beyond this are no answer a game service gives.
constexpr size_t kMaxHeaderBytes = 64 * 1024;
// A chunk's size line with its extensions, which are not read.
constexpr size_t kMaxChunkLineBytes = 1024;

struct Head {
    long status = 0;
    bool chunked = false;
    bool hasLength = false;
    size_t length = 0;
    std::string location;
};

// The head of one response (the text before its blank line); false with the error set.
bool parseHead(std::string_view text, Head& head, std::string& error) {
    size_t lineEnd = text.find('\n');
    std::string_view status = trim(text.substr(0, lineEnd));
    // "HTTP/1.1 200 OK": the version, then three digits, 100 to 999 (a status 0 would read as
    // no response at all).
    if (status.size() < 12 || status.substr(0, 5) != "HTTP/" || status[8] != ' ' ||
        status[9] < '1' || status[9] > '9' ||
        !std::isdigit(static_cast<unsigned char>(status[10])) ||
        !std::isdigit(static_cast<unsigned char>(status[11])) ||
        (status.size() > 12 && status[12] != ' ')) {
        error = "transfer failed: not an HTTP response";
        return false;
    }
    head.status = (status[9] - '0') * 100 + (status[10] - '0') * 10 + (status[11] - '0');
    while (lineEnd != std::string_view::npos) {
        size_t start = lineEnd + 1;
        lineEnd = text.find('\n', start);
        std::string_view line = trim(text.substr(start, lineEnd - start));
        if (line.empty()) continue;
        size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) {
            error = "transfer failed: a malformed header";
            return false;
        }
        std::string_view name = line.substr(0, colon);
        std::string_view value = trim(line.substr(colon + 1));
        if (lowerEquals(name, "content-length")) {
            size_t n = 0;
            if (value.empty() || value.size() > 18 ||
                !std::all_of(value.begin(), value.end(),
                             [](char c) { return c >= '0' && c <= '9'; })) {
                error = "transfer failed: a malformed Content-Length";
                return false;
            }
            for (char c : value) n = n * 10 + static_cast<size_t>(c - '0');
            if (head.hasLength && n != head.length) {
                error = "transfer failed: two different Content-Lengths";
                return false;
            }
            head.hasLength = true;
            head.length = n;
        } else if (lowerEquals(name, "transfer-encoding")) {
            // Only "chunked" (as the last coding) is understood; a body in another coding
            // cannot be read.
            size_t comma = value.rfind(',');
            std::string_view last =
                trim(comma == std::string_view::npos ? value : value.substr(comma + 1));
            if (!lowerEquals(last, "chunked") || comma != std::string_view::npos) {
                error = "transfer failed: an unsupported Transfer-Encoding";
                return false;
            }
            head.chunked = true;
        } else if (lowerEquals(name, "location")) {
            head.location = std::string(value);
        }
    }
    return true;
}

}  // namespace

PlainHttpResult readHttpResponse(ByteSource& c, const HttpLimits& limits) {
    std::string in;
    PlainHttpResult result;
    HttpResponse& r = result.response;
    std::string error;
    auto tooLarge = [&] {
        r.error = "response body larger than " + std::to_string(limits.maxBodyBytes) + " bytes";
        return result;
    };
    auto fail = [&](std::string why) {
        r.error = c.cancelled() ? std::string(kHttpErrorCancelled) : std::move(why);
        return result;
    };
    // Heads, skipping interim (1xx) answers.
    Head head;
    // Where the search for the blank line goes on: a server that sends a byte at a time makes
    // no scan of everything again.
    size_t scanFrom = 0;
    for (;;) {
        size_t end = in.find("\r\n\r\n", scanFrom);
        size_t endLength = 4;
        size_t bare = in.find("\n\n", scanFrom);
        if (bare != std::string::npos && (end == std::string::npos || bare < end)) {
            end = bare;
            endLength = 2;
        }
        // The same bound whether the blank line is in view yet or not (a part of it may be):
        // how the bytes arrive changes no outcome.
        if (end != std::string::npos ? end > kMaxHeaderBytes : in.size() > kMaxHeaderBytes + 3)
            return fail("transfer failed: headers too large");
        if (end == std::string::npos) {
            scanFrom = in.size() < 3 ? 0 : in.size() - 3;
            if (!c.receive(in, error))
                return fail(error.empty()
                                ? "transfer failed: the connection closed inside the headers"
                                : error);
            continue;
        }
        head = Head();
        if (!parseHead(std::string_view(in).substr(0, end), head, error)) return fail(error);
        in.erase(0, end + endLength);
        scanFrom = 0;
        if (head.status >= 100 && head.status < 200) continue;
        break;
    }
    bool redirect = (head.status == 301 || head.status == 302 || head.status == 303 ||
                     head.status == 307 || head.status == 308) &&
                    !head.location.empty();
    std::string body;
    if (head.status == 204 || head.status == 304) {
        // No body by definition.
    } else if (head.chunked) {
        size_t pos = 0;
        for (;;) {
            size_t lineEnd;
            while ((lineEnd = in.find('\n', pos)) == std::string::npos) {
                if (in.size() - pos > kMaxChunkLineBytes)
                    return fail("transfer failed: a malformed chunk");
                if (!c.receive(in, error))
                    return fail(error.empty()
                                    ? "transfer failed: the connection closed inside the body"
                                    : error);
            }
            if (lineEnd - pos > kMaxChunkLineBytes)
                return fail("transfer failed: a malformed chunk");
            std::string_view sizeText = trim(std::string_view(in).substr(pos, lineEnd - pos));
            sizeText = sizeText.substr(0, sizeText.find(';'));
            sizeText = trim(sizeText);
            size_t n = 0;
            if (sizeText.empty() || sizeText.size() > 15)
                return fail("transfer failed: a malformed chunk");
            for (char ch : sizeText) {
                int v =
                    std::isxdigit(static_cast<unsigned char>(ch))
                        ? (std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0'
                                                                        : (ch | 0x20) - 'a' + 10)
                        : -1;
                if (v < 0) return fail("transfer failed: a malformed chunk");
                n = n * 16 + static_cast<size_t>(v);
            }
            pos = lineEnd + 1;
            if (n == 0) break;  // trailers, if any, are not read: the connection is closed
            if (body.size() + n > limits.maxBodyBytes) return tooLarge();
            // The chunk and the line break after it.
            while (in.size() - pos < n + 1) {
                if (!c.receive(in, error))
                    return fail(error.empty()
                                    ? "transfer failed: the connection closed inside the body"
                                    : error);
            }
            body.append(in, pos, n);
            pos += n;
            if (in[pos] == '\r') ++pos;
            while (pos >= in.size()) {
                if (!c.receive(in, error))
                    return fail(error.empty()
                                    ? "transfer failed: the connection closed inside the body"
                                    : error);
            }
            if (in[pos] != '\n') return fail("transfer failed: a malformed chunk");
            ++pos;
            // What was read is dropped now and then, so the buffer stays near one chunk.
            if (pos > 65536) {
                in.erase(0, pos);
                pos = 0;
            }
        }
    } else if (head.hasLength) {
        if (head.length > limits.maxBodyBytes) return tooLarge();
        while (in.size() < head.length) {
            if (!c.receive(in, error))
                return fail(error.empty() ? "transfer failed: the connection closed inside the body"
                                          : error);
        }
        in.resize(head.length);
        body = std::move(in);
    } else {
        // Up to the end of the connection.
        for (;;) {
            if (in.size() > limits.maxBodyBytes) return tooLarge();
            if (!c.receive(in, error)) {
                if (!error.empty()) return fail(error);
                break;
            }
        }
        body = std::move(in);
    }
    if (redirect) result.redirectTo = head.location;
    r.succeeded = true;
    r.status = head.status;
    r.body = std::move(body);
    return result;
}

}  // namespace engine
