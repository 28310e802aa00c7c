#include "engine/render/png_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if BRISK_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace engine {
namespace {

// Larger than any texture a GLES2 driver takes, and small enough that width * height * 4 of a
// forged header stays an allocation that can succeed.
constexpr uint32_t kMaxSide = 16384;
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

struct Layout {
    PngHeader header;
    uint8_t depth = 0, colour = 0, methods = 0, interlace = 0;
    const uint8_t* idat = nullptr;  // the only IDAT chunk's data, or null when there are several
    size_t idatSize = 0;
    std::vector<uint8_t> joined;  // several IDAT chunks, joined
};

bool parseHeader(const uint8_t* data, size_t size, Layout& out) {
    if (size < 8 + 8 + 13 + 4 || std::memcmp(data, kSignature, 8) != 0) return false;
    const uint8_t* ihdr = data + 8;
    if (be32(ihdr) != 13 || std::memcmp(ihdr + 4, "IHDR", 4) != 0) return false;
    const uint32_t w = be32(ihdr + 8), h = be32(ihdr + 12);
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return false;
    out.header = {static_cast<int>(w), static_cast<int>(h)};
    out.depth = ihdr[16];
    out.colour = ihdr[17];
    out.methods = ihdr[18] | ihdr[19];  // compression and filter method: 0 is the only one
    out.interlace = ihdr[20];
    return true;
}

#if BRISK_HAVE_LIBDEFLATE

// The image data of a picture the fast path takes; false sends it to the general decoder.
bool findImageData(const uint8_t* data, size_t size, Layout& out) {
    if (!parseHeader(data, size, out)) return false;
    if (out.depth != 8 || out.interlace != 0 || out.methods != 0) return false;
    if (out.colour != 0 && out.colour != 2 && out.colour != 4 && out.colour != 6) return false;
    size_t pos = 8;
    int chunks = 0;
    while (pos + 12 <= size) {
        const size_t len = be32(data + pos);
        if (len > size - pos - 12) return false;
        const uint8_t* type = data + pos + 4;
        const uint8_t* body = data + pos + 8;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            if (chunks++ == 0) {
                out.idat = body;
                out.idatSize = len;
            } else {
                if (chunks == 2) out.joined.assign(out.idat, out.idat + out.idatSize);
                out.joined.insert(out.joined.end(), body, body + len);
                out.idat = nullptr;
            }
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        pos += len + 12;
    }
    if (chunks == 0) return false;
    if (!out.idat) {
        out.idat = out.joined.data();
        out.idatSize = out.joined.size();
    }
    return true;
}

// Bytes per pixel of the 8-bit colour types the fast path takes.
int channels(uint8_t colour) {
    return colour == 0 ? 1 : colour == 4 ? 2 : colour == 2 ? 3 : 4;
}

uint8_t paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// One row: `in` filtered, `prev` the row above unfiltered (zeros above the first), into `cur`.
// N bytes per pixel, a constant so the loops unroll over the channels.
template <int N>
bool unfilterRow(uint8_t filter, const uint8_t* in, const uint8_t* prev, uint8_t* cur,
                 size_t stride) {
    switch (filter) {
        case 0:
            std::memmove(cur, in, stride);  // RGBA rows move within one buffer
            return true;
        case 1:
            for (size_t i = 0; i < N; ++i) cur[i] = in[i];
            for (size_t i = N; i < stride; ++i) cur[i] = static_cast<uint8_t>(in[i] + cur[i - N]);
            return true;
        case 2:
            for (size_t i = 0; i < stride; ++i) cur[i] = static_cast<uint8_t>(in[i] + prev[i]);
            return true;
        case 3:
            for (size_t i = 0; i < N; ++i) cur[i] = static_cast<uint8_t>(in[i] + (prev[i] >> 1));
            for (size_t i = N; i < stride; ++i)
                cur[i] = static_cast<uint8_t>(in[i] + ((cur[i - N] + prev[i]) >> 1));
            return true;
        case 4:
            for (size_t i = 0; i < N; ++i) cur[i] = static_cast<uint8_t>(in[i] + prev[i]);
            // A pixel at a time: its N channels are independent chains the processor runs side by
            // side.
            for (size_t i = N; i < stride; i += N)
                for (size_t k = i; k < i + N; ++k)
                    cur[k] = static_cast<uint8_t>(in[k] + paeth(cur[k - N], prev[k], prev[k - N]));
            return true;
        default:
            return false;
    }
}

// Unfilters the inflated rows in `buf` into the picture at its front, 4 bytes a pixel, so that a
// picture needs no buffer but its own. RGBA rows were inflated to the front: each moves left by
// the filter bytes above it, and is written only over bytes already read. The others were
// inflated to the back, where widening a row to RGBA never reaches a row not yet read.
template <int N>
bool unfilterInPlace(uint8_t* buf, size_t rawOffset, int w, int h) {
    const size_t stride = static_cast<size_t>(w) * N, outStride = static_cast<size_t>(w) * 4;
    // Zeros above the first row, and for N < 4 this row and the one above, unfiltered.
    std::vector<uint8_t> rows(N == 4 ? stride : stride * 3, 0);
    const uint8_t* prev = rows.data();
    for (int y = 0; y < h; ++y) {
        const uint8_t* in = buf + rawOffset + static_cast<size_t>(y) * (stride + 1);
        uint8_t* out = buf + static_cast<size_t>(y) * outStride;
        uint8_t* cur = N == 4 ? out : rows.data() + stride * (1 + (y & 1));
        if (!unfilterRow<N>(in[0], in + 1, prev, cur, stride)) return false;
        prev = cur;
        if constexpr (N == 3) {
            for (int x = 0; x < w; ++x) {
                out[x * 4 + 0] = cur[x * 3 + 0];
                out[x * 4 + 1] = cur[x * 3 + 1];
                out[x * 4 + 2] = cur[x * 3 + 2];
                out[x * 4 + 3] = 255;
            }
        } else if constexpr (N == 2) {
            for (int x = 0; x < w; ++x) {
                out[x * 4 + 0] = out[x * 4 + 1] = out[x * 4 + 2] = cur[x * 2];
                out[x * 4 + 3] = cur[x * 2 + 1];
            }
        } else if constexpr (N == 1) {
            for (int x = 0; x < w; ++x) {
                out[x * 4 + 0] = out[x * 4 + 1] = out[x * 4 + 2] = cur[x];
                out[x * 4 + 3] = 255;
            }
        }
    }
    return true;
}

}  // namespace

// On false the general decoder decides (and names the fault).
bool decodePngFast(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba) {
    rgba.clear();
    Layout png;
    if (!data) return false;
    if (!findImageData(data, size, png)) return false;
    const int w = png.header.width, h = png.header.height, n = channels(png.colour);
    const size_t rawSize = (static_cast<size_t>(w) * n + 1) * h,
                 outSize = static_cast<size_t>(w) * h * 4;
    // Deflate packs at most about 1032 bytes into one: a header that claims more pixels than its
    // data can hold is damaged, and must not cost an allocation of its claimed size.
    if (rawSize / 1032 > png.idatSize) return false;
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    if (!inflater) return false;
    rgba.resize(std::max(rawSize, outSize));
    const size_t offset = n == 4 ? 0 : outSize - rawSize;
    // Without a length out, anything but exactly the picture's bytes is an error.
    const libdeflate_result r = libdeflate_zlib_decompress(inflater, png.idat, png.idatSize,
                                                           rgba.data() + offset, rawSize, nullptr);
    libdeflate_free_decompressor(inflater);
    bool ok = r == LIBDEFLATE_SUCCESS;
    if (ok) {
        ok = n == 4   ? unfilterInPlace<4>(rgba.data(), offset, w, h)
             : n == 3 ? unfilterInPlace<3>(rgba.data(), offset, w, h)
             : n == 2 ? unfilterInPlace<2>(rgba.data(), offset, w, h)
                      : unfilterInPlace<1>(rgba.data(), offset, w, h);
    }
    rgba.resize(outSize);
    if (!ok) rgba.clear();
    return ok;
}

#else

}  // namespace

bool decodePngFast(const uint8_t*, size_t, std::vector<uint8_t>& rgba) {
    rgba.clear();
    return false;
}

#endif

namespace {

// The file without its empty IDAT chunks; empty when it has none.
std::vector<uint8_t> withoutEmptyImageData(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    size_t pos = 8, copied = 0;  // data before `copied` is in `out` already
    while (pos + 12 <= size) {
        const size_t len = be32(data + pos);
        if (len > size - pos - 12) break;
        if (len == 0 && std::memcmp(data + pos + 4, "IDAT", 4) == 0) {
            out.insert(out.end(), data + copied, data + pos);
            copied = pos + 12;
        }
        pos += len + 12;
    }
    if (copied == 0) return {};
    out.insert(out.end(), data + copied, data + size);
    return out;
}

}  // namespace

bool readPngHeader(const uint8_t* data, size_t size, PngHeader& header) {
    Layout layout;
    if (!data || !parseHeader(data, size, layout)) return false;
    header = layout.header;
    return true;
}

std::string decodePng(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba) {
    if (decodePngFast(data, size, rgba)) return {};
    return decodePngGeneral(data, size, rgba);
}

std::string decodePngGeneral(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba) {
    rgba.clear();
    if (size > static_cast<size_t>(INT32_MAX)) return "too large";
    // stb_image copies an empty first IDAT chunk from a null buffer (undefined behaviour, if
    // harmless): such chunks carry nothing and are left out.
    std::vector<uint8_t> trimmed =
        data ? withoutEmptyImageData(data, size) : std::vector<uint8_t>();
    if (!trimmed.empty()) {
        data = trimmed.data();
        size = trimmed.size();
    }
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &n, 4);
    if (!px) {
        // Some failures set no reason (and a reason may be left from an earlier picture).
        const char* reason = stbi_failure_reason();
        return reason && *reason ? reason : "corrupt PNG";
    }
    rgba.assign(px, px + static_cast<size_t>(w) * h * 4);
    stbi_image_free(px);
    return {};
}

}  // namespace engine
