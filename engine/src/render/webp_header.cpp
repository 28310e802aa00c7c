#include "engine/render/webp_header.h"

#include <cstring>

namespace engine {
namespace {

// Same bound as the PNG reader's: larger than any texture a GLES2 driver takes.
constexpr int kMaxSide = 16384;

uint32_t le16(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}
uint32_t le24(const uint8_t* p) {
    return le16(p) | static_cast<uint32_t>(p[2]) << 16;
}
uint32_t le32(const uint8_t* p) {
    return le24(p) | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

bool looksLikeWebp(const uint8_t* data, size_t size) {
    return data && size >= 12 && std::memcmp(data, "RIFF", 4) == 0 &&
           std::memcmp(data + 8, "WEBP", 4) == 0;
}

bool readWebpHeader(const uint8_t* data, size_t size, PngHeader& header) {
    // RIFF header, then the first chunk's four-letter type and length, then its data at 20.
    if (!looksLikeWebp(data, size) || size < 30) return false;
    const uint8_t* chunk = data + 12;
    const uint8_t* body = data + 20;
    uint32_t w = 0, h = 0;
    if (std::memcmp(chunk, "VP8 ", 4) == 0) {
        // A key frame: three bytes of frame tag, the start code, then 14-bit width and height.
        if (body[3] != 0x9d || body[4] != 0x01 || body[5] != 0x2a) return false;
        w = le16(body + 6) & 0x3fff;
        h = le16(body + 8) & 0x3fff;
    } else if (std::memcmp(chunk, "VP8L", 4) == 0) {
        if (body[0] != 0x2f) return false;
        const uint32_t bits = le32(body + 1);
        w = (bits & 0x3fff) + 1;
        h = ((bits >> 14) & 0x3fff) + 1;
    } else if (std::memcmp(chunk, "VP8X", 4) == 0) {
        w = le24(body + 4) + 1;
        h = le24(body + 7) + 1;
    } else {
        return false;
    }
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return false;
    header = {static_cast<int>(w), static_cast<int>(h)};
    return true;
}

}  // namespace engine
