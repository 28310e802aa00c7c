#pragma once
// Inflate for the web build. Debian ships zlib as headers and a native library only, so the
// browser build decodes the zlib and gzip layers of tile maps with this small inflater: the
// z_stream calls tmx_layer_data.cpp makes (inflateInit2 with windowBits 15 + 32, inflate,
// inflateEnd), with zlib's result codes. The whole input must be present at the first call
// (a map layer is); output may be drained over several calls. Desktop builds link the real zlib.

#include <cstddef>
#include <cstdint>

using Bytef = unsigned char;
using uInt = unsigned int;
using uLong = unsigned long;

struct BriskInflateState;

struct z_stream {
    const Bytef* next_in = nullptr;
    uInt avail_in = 0;
    uLong total_in = 0;
    Bytef* next_out = nullptr;
    uInt avail_out = 0;
    uLong total_out = 0;
    const char* msg = nullptr;
    BriskInflateState* state = nullptr;
};

inline constexpr int Z_OK = 0;
inline constexpr int Z_STREAM_END = 1;
inline constexpr int Z_NO_FLUSH = 0;
inline constexpr int Z_STREAM_ERROR = -2;
inline constexpr int Z_DATA_ERROR = -3;
inline constexpr int Z_MEM_ERROR = -4;
inline constexpr int Z_BUF_ERROR = -5;

int inflateInit2(z_stream* strm, int windowBits);
int inflate(z_stream* strm, int flush);
int inflateEnd(z_stream* strm);
