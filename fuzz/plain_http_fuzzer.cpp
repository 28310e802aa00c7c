// The plain http client's response reader, fed a server's answer in pieces, and its URL helpers
// (Location values come from the server). The input:
//   byte 0  flags: bits 0-1 the body limit (0: byte 1; 1: byte 1 x 256; 2: 1 MiB; 3: no limit),
//           bit 2 the connection fails at the end instead of closing, bit 3 the transfer is
//           stopped at the end of the answer, bit 4 URL mode (the rest is "base URL\nLocation"),
//           bits 5-6 the URL that answered (the base a redirect is resolved against)
//   byte 1  the limit's byte
//   byte 2  how many piece sizes follow (0..7); then those sizes, a byte each
//   the rest: the server's answer
// Whatever the split, the outcome must be the one of the whole answer at once.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "buffer_byte_source.h"
#include "fuzz_support.h"
#include "plain_http_get.h"

namespace {

constexpr const char* kBases[] = {
    "http://127.0.0.1:8080/brisk/checkin.php?app=com.brisk.game",
    "http://localhost/",
    "http://[::1]:81?action=create",
    "http://example.com",
};

bool fitsRequestLine(std::string_view s) {
    for (unsigned char c : s)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

void checkUrl(const engine::HttpUrl& u) {
    if (u.host.empty() || u.port.empty() || u.port.size() > 5 || u.target.empty() ||
        u.target.front() != '/' || u.target.find('#') != std::string::npos ||
        u.authority.find('@') != std::string::npos || !fitsRequestLine(u.target) ||
        !fitsRequestLine(u.authority))
        __builtin_trap();
    long port = 0;
    for (char c : u.port) {
        if (c < '0' || c > '9') __builtin_trap();
        port = port * 10 + (c - '0');
    }
    if (port > 65535) __builtin_trap();
}

// "scheme:" as a URL starts: a letter, then letters, digits, '+', '-' or '.'.
bool hasScheme(std::string_view s) {
    size_t colon = s.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(s[0])) return false;
    for (size_t i = 1; i < colon; ++i) {
        char c = s[i];
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// A Location on the same server (not "//host" nor "scheme:") stays on the server that answered.
void checkLocation(const std::string& base, const std::string& location) {
    engine::HttpUrl from;
    if (!engine::parseHttpUrl(base, from)) return;
    checkUrl(from);
    std::string resolved = engine::resolveLocation(base, location);
    engine::HttpUrl to;
    bool parsed = engine::parseHttpUrl(resolved, to);
    if (parsed) checkUrl(to);
    std::string_view loc = trimmed(location);
    if (hasScheme(loc) || loc.substr(0, 2) == "//") return;
    if (fitsRequestLine(loc) && !parsed) __builtin_trap();
    if (parsed && (to.host != from.host || to.port != from.port)) __builtin_trap();
}

bool sameResult(const engine::PlainHttpResult& a, const engine::PlainHttpResult& b) {
    return a.response.succeeded == b.response.succeeded && a.response.status == b.response.status &&
           a.response.body == b.response.body && a.response.error == b.response.error &&
           a.redirectTo == b.redirectTo;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint8_t flags = data[0];
    const uint8_t limitByte = data[1];
    const size_t pieceCount = data[2] & 7u;
    if (size < 3 + pieceCount) return 0;
    std::vector<size_t> pieces(data + 3, data + 3 + pieceCount);
    std::string answer = fuzz::text(data + 3 + pieceCount, size - 3 - pieceCount);

    if (flags & 0x10) {
        size_t newline = answer.find('\n');
        if (newline == std::string::npos) {
            engine::HttpUrl u;
            if (engine::parseHttpUrl(answer, u)) checkUrl(u);
            return 0;
        }
        checkLocation(answer.substr(0, newline), answer.substr(newline + 1));
        return 0;
    }

    engine::HttpLimits limits;
    switch (flags & 3) {
        case 0:
            limits.maxBodyBytes = limitByte;
            break;
        case 1:
            limits.maxBodyBytes = size_t{limitByte} * 256;
            break;
        case 2:
            break;
        default:
            limits.maxBodyBytes = std::numeric_limits<size_t>::max();
    }
    const std::string errorAtEnd =
        (flags & 4) ? "transfer failed: receiving: Connection reset by peer" : "";
    const bool stopped = (flags & 8) != 0;

    engine::BufferByteSource split(answer, pieces, errorAtEnd, stopped);
    engine::PlainHttpResult r = engine::readHttpResponse(split, limits);
    const engine::HttpResponse& response = r.response;

    if (response.body.size() > limits.maxBodyBytes || response.body.size() > answer.size())
        __builtin_trap();
    if (response.succeeded) {
        if (response.status < 100 || response.status > 999 || !response.error.empty())
            __builtin_trap();
    } else {
        if (response.status != 0 || !response.body.empty() || response.error.empty() ||
            !r.redirectTo.empty())
            __builtin_trap();
        if (split.cancelled() && response.error != engine::kHttpErrorCancelled) __builtin_trap();
    }
    if (!r.redirectTo.empty()) {
        long s = response.status;
        if (s != 301 && s != 302 && s != 303 && s != 307 && s != 308) __builtin_trap();
        checkLocation(kBases[(flags >> 5) & 3], r.redirectTo);
    }

    // The same answer in one piece: how the bytes were split changes nothing.
    engine::BufferByteSource whole(answer, {}, errorAtEnd, stopped);
    if (!sameResult(r, engine::readHttpResponse(whole, limits))) __builtin_trap();
    return 0;
}
