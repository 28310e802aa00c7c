/*
 * Edits a copy of a PNG in place, reaching each field through its chunk's offset. A chunk is found
 * by walking the length fields; the bit-flipping and width edits then recompute that chunk's CRC.
 * An image without the wanted chunk comes back unchanged.
 */
#include "png_damage.h"

#include <cstring>

namespace brisk_testing {
namespace {

uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

void putBe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

uint32_t crc(const uint8_t* p, size_t n) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
    }
    return ~c;
}

// The offset of the first chunk of `type`, or 0.
size_t findChunk(const std::vector<uint8_t>& png, const char* type) {
    // The walk starts after the 8-byte signature; 12 is a chunk's length, type and CRC fields
    // together.
    for (size_t pos = 8; pos + 12 <= png.size();) {
        size_t len = be32(&png[pos]);
        if (std::memcmp(&png[pos + 4], type, 4) == 0) return pos;
        // Comparing against what remains avoids overflow, and the loop condition keeps the
        // subtraction from wrapping.
        if (len > png.size() - pos - 12) break;
        pos += len + 12;
    }
    return 0;
}

void fixCrc(std::vector<uint8_t>& png, size_t pos) {
    size_t len = be32(&png[pos]);
    if (len > png.size() - pos - 12) return;
    // The CRC covers type and data but not the length, hence len + 4 bytes from pos + 4.
    putBe32(&png[pos + 8 + len], crc(&png[pos + 4], len + 4));
}

}  // namespace

std::vector<uint8_t> withImageDataLength(std::vector<uint8_t> png, uint32_t length) {
    if (size_t pos = findChunk(png, "IDAT")) putBe32(&png[pos], length);
    return png;
}

std::vector<uint8_t> withImageDataBitsFlipped(std::vector<uint8_t> png, uint32_t seed, int count) {
    size_t pos = findChunk(png, "IDAT");
    if (!pos) return png;
    size_t len = be32(&png[pos]);
    if (len == 0 || len > png.size() - pos - 12) return png;
    for (int i = 0; i < count; ++i) {
        // The same seed gives the same damage. From seed 0 the first step yields 12345: byte 48 %
        // len, bit 3.
        seed = seed * 1103515245u + 12345u;
        size_t at = pos + 8 + (seed >> 8) % len;
        png[at] ^= static_cast<uint8_t>(1u << ((seed >> 4) & 7));
    }
    fixCrc(png, pos);
    return png;
}

std::vector<uint8_t> withHeaderWidth(std::vector<uint8_t> png, uint32_t width) {
    if (size_t pos = findChunk(png, "IHDR")) {
        putBe32(&png[pos + 8], width);
        fixCrc(png, pos);
    }
    return png;
}

}  // namespace brisk_testing
