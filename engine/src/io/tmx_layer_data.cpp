/*
 * Turns the text of a tile layer into exactly the expected number of 32-bit gids, or into nothing
 * plus an error message. CSV text is parsed straight into gids. Base64 text passes through three
 * steps: decoding to bytes, inflating if a compression is named, and joining every four bytes into
 * one gid. The base64 and inflate steps only signal failure, and decodeTMXLayerData words the
 * message for them.
 */
#include "engine/io/tmx_layer_data.h"

#include <zlib.h>

#include <cctype>
#include <climits>
#include <cstdlib>

namespace engine {
namespace {

// Gives -1 for '=' and whitespace too, so the caller must deal with both before it asks.
int base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// One stream, zlib or gzip, told apart by its header (windowBits 15 + 32).
std::optional<std::vector<uint8_t>> inflateAll(const std::vector<uint8_t>& in,
                                               size_t expectedSize) {
    if (in.empty()) return std::nullopt;
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return std::nullopt;
    std::vector<uint8_t> out(expectedSize > 0 ? expectedSize : 256);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    size_t produced = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        // A full buffer does not prove the stream has ended, so it grows to give inflate room to
        // go on. For 100 tiles it starts at 400 bytes and becomes 800.
        if (produced == out.size()) out.resize(out.size() * 2);
        // Set again each round, because resize may have moved the buffer.
        zs.next_out = out.data() + produced;
        zs.avail_out = static_cast<uInt>(out.size() - produced);
        rc = inflate(&zs, Z_NO_FLUSH);
        produced = out.size() - zs.avail_out;
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) break;  // truncated stream
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) break;
        // A bomb guard: more than the layer holds is a length error, whatever follows.
        if (expectedSize > 0 && produced > expectedSize) {
            // Passes the check below on purpose, so the caller reports a wrong tile count and not
            // bad data. That count is only where inflating stopped: 800 bytes for 100 tiles reads
            // as "200 tiles, expected 100".
            rc = Z_STREAM_END;
            break;
        }
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) return std::nullopt;
    out.resize(produced);
    return out;
}

std::string countMismatch(size_t got, size_t expected) {
    return std::to_string(got) + " tiles, expected " + std::to_string(expected);
}

std::optional<std::vector<uint32_t>> parseCsv(const std::string& text, size_t expectedCount,
                                              std::string* error) {
    std::vector<uint32_t> gids;
    gids.reserve(expectedCount);
    const char* p = text.c_str();
    for (;;) {
        while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (!*p) break;
        // strtoull would accept a sign and wrap "-1" to a huge number. Starting on a digit also
        // ensures that it moves forward.
        if (!std::isdigit(static_cast<unsigned char>(*p))) {
            *error = std::string("bad CSV value near '") + std::string(p).substr(0, 12) + "'";
            return std::nullopt;
        }
        char* end = nullptr;
        unsigned long long v = std::strtoull(p, &end, 10);
        // Catches numbers too long for strtoull as well, since it returns ULLONG_MAX for them.
        if (v > UINT32_MAX) {
            *error = "CSV value out of range";
            return std::nullopt;
        }
        gids.push_back(static_cast<uint32_t>(v));
        p = end;
        while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
        // A comma may end the text, so "1,2," gives two values, while "1 2" fails here and "1,,2"
        // fails at the digit check.
        if (*p == ',') {
            ++p;
        } else if (*p) {
            *error = std::string("bad CSV separator near '") + std::string(p).substr(0, 12) + "'";
            return std::nullopt;
        }
    }
    if (gids.size() != expectedCount) {
        *error = countMismatch(gids.size(), expectedCount);
        return std::nullopt;
    }
    return gids;
}

}  // namespace

std::optional<std::vector<uint8_t>> decodeBase64(const std::string& text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    bool padding = false;
    for (unsigned char c : text) {
        if (std::isspace(c)) continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        int v = base64Value(c);
        if (v < 0 || padding) return std::nullopt;
        // Old bits stay in acc above the ones still counted, hence the mask below. "AQI=" brings
        // in 0, 16 and 8: after two characters 16 >> 4 gives byte 1, after three 1032 >> 2 is 258,
        // masked to 2.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
        }
    }
    // Six leftover bits cannot come from whole bytes.
    if (bits >= 6) return std::nullopt;
    return out;
}

std::optional<std::vector<uint32_t>> decodeTMXLayerData(const std::string& encoding,
                                                        const std::string& compression,
                                                        const std::string& text,
                                                        size_t expectedCount, std::string* error) {
    std::string scratch;
    // From here on error is never null, so parseCsv writes to it unchecked.
    if (!error) error = &scratch;
    if (encoding == "csv") {
        if (!compression.empty()) {
            *error = "compression '" + compression + "' with CSV is not supported";
            return std::nullopt;
        }
        return parseCsv(text, expectedCount, error);
    }
    if (encoding != "base64") {
        *error = "encoding '" + encoding + "' is not supported";
        return std::nullopt;
    }
    if (!compression.empty() && compression != "zlib" && compression != "gzip") {
        *error = "compression '" + compression +
                 "' is not supported (save the map with zlib, gzip or none)";
        return std::nullopt;
    }
    auto bytes = decodeBase64(text);
    if (!bytes) {
        *error = "bad base64";
        return std::nullopt;
    }
    if (!compression.empty()) {
        bytes = inflateAll(*bytes, expectedCount * 4);
        if (!bytes) {
            *error = "bad " + compression + " data";
            return std::nullopt;
        }
    }
    // Also keeps the loop below within the buffer. For 100 tiles, 396 bytes reads as "99 tiles,
    // expected 100" and 402 as not whole tiles.
    if (bytes->size() != expectedCount * 4) {
        *error = bytes->size() % 4 ? std::to_string(bytes->size()) + " bytes, not whole tiles"
                                   : countMismatch(bytes->size() / 4, expectedCount);
        return std::nullopt;
    }
    std::vector<uint32_t> gids(expectedCount);
    const uint8_t* b = bytes->data();
    for (size_t i = 0; i < expectedCount; ++i, b += 4) {
        // Lowest byte first, whatever the machine's byte order: 01 02 00 80 becomes 0x80000201.
        // Without the casts, a high last byte would be shifted into the sign bit of an int.
        gids[i] =
            uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    return gids;
}

}  // namespace engine
