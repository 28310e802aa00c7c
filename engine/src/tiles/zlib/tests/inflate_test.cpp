// The web build's inflater against streams the real zlib wrote (zlib_pack): every block kind,
// both headers, output drained in small pieces; broken, truncated and oversized streams fail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "zlib.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// `rc` is the code of the last inflate() call, `out` all the bytes gathered up to then.
struct Packed {
    int rc = Z_OK;
    Bytes out;
};

// Inflates `in` draining at most `chunk` bytes a call, as tmx_layer_data.cpp's loop does.
Packed inflateAll(const Bytes& in, size_t chunk) {
    Packed r;
    z_stream zs{};
    // 15 + 32 is how zlib is asked to accept either a zlib or a gzip header.
    inflateInit2(&zs, 15 + 32);
    zs.next_in = in.data();
    zs.avail_in = static_cast<uInt>(in.size());
    Bytes buf(chunk);
    do {
        zs.next_out = buf.data();
        zs.avail_out = static_cast<uInt>(buf.size());
        r.rc = inflate(&zs, Z_NO_FLUSH);
        // What inflate() left in `avail_out` was not written, so only the part before it is taken;
        // a failing call adds nothing.
        r.out.insert(r.out.end(), buf.begin(),
                     buf.begin() + static_cast<long>(buf.size() - zs.avail_out));
    } while (r.rc == Z_OK);
    inflateEnd(&zs);
    return r;
}

// Packs through a separate program that exchanges files with the test in a temporary directory.
class InflateTest : public ::testing::Test {
protected:
    Bytes pack(const Bytes& data, const char* format, int level) {
        fs::path in = dir_ / "in", out = dir_ / "out";
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the command reads it.
        std::ofstream(in, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()),
                   static_cast<std::streamsize>(data.size()));
        std::string cmd = std::string(ZLIB_PACK_EXE) + " " + format + " " + std::to_string(level) +
                          " '" + in.string() + "' '" + out.string() + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream f(out, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }

    brisk::testing::TempDir dir_{"inflate_test_"};
};

// Each kind steers the packer towards another sort of block. The bytes depend only on the
// arguments and the generator's state, so a fixed seed repeats them.
Bytes sample(int kind, size_t n, std::mt19937& rng) {
    Bytes b(n);
    const std::string csv = "1,2,3,0,0,0,5,17,\n";
    for (size_t i = 0; i < n; ++i) {
        if (kind == 0)
            b[i] = static_cast<unsigned char>(rng());  // stored blocks
        else if (kind == 1)
            b[i] = static_cast<unsigned char>("abc,0123\n"[rng() % 9]);  // literals
        else
            b[i] = static_cast<unsigned char>(csv[i % csv.size()]);  // long matches
    }
    return b;
}

TEST_F(InflateTest, GivesBackWhatZlibPacked) {
    std::mt19937 rng(7);
    for (const char* format : {"zlib", "gzip"}) {
        for (int level : {0, 1, 6, 9}) {
            for (int kind : {0, 1, 2}) {
                // Size 0 checks an empty output, and 300 fits in one 1000-byte piece. 70000 takes
                // 70 calls and exceeds the 65535 bytes a stored block can hold, so level 0 needs
                // several blocks.
                for (size_t n : {size_t{0}, size_t{1}, size_t{300}, size_t{70000}}) {
                    SCOPED_TRACE(std::string(format) + " level " + std::to_string(level) +
                                 " kind " + std::to_string(kind) + " size " + std::to_string(n));
                    Bytes data = sample(kind, n, rng);
                    Packed got = inflateAll(pack(data, format, level), 1000);
                    EXPECT_EQ(got.rc, Z_STREAM_END);
                    EXPECT_EQ(got.out, data);
                }
            }
        }
    }
}

TEST_F(InflateTest, BrokenStreamsFail) {
    std::mt19937 rng(11);
    Bytes good = pack(sample(2, 5000, rng), "zlib", 9);
    Bytes truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    Bytes badHeader = good;
    // The low four bits are now 2 instead of 8, and the byte is not gzip's 0x1F either, so no
    // header fits.
    badHeader[0] = 0x12;
    Bytes badBlock = good;
    // Byte 2 is the first after the zlib header. Its bit 0 is the last-block flag and bits 1 and 2
    // are the type, so 0x06 sets both type bits.
    badBlock[2] |= 0x06;  // block type 3 does not exist
    for (const Bytes* b : {&truncated, &badHeader, &badBlock})
        EXPECT_NE(inflateAll(*b, 4096).rc, Z_STREAM_END);
    // With no input at all there is no header to find, which must count as a failure and not as an
    // empty stream.
    EXPECT_NE(inflateAll(Bytes{}, 16).rc, Z_STREAM_END);
}

// The test build's limit is INFLATE_TEST_LIMIT bytes of output: zeros up to it inflate, one
// byte more is refused however small the stream.
TEST_F(InflateTest, RefusesAStreamThatExpandsPastTheLimit) {
    // The limit itself is still allowed, as the decoder refuses only sizes above it; testing both
    // sides catches an off-by-one.
    const size_t limit = INFLATE_TEST_LIMIT;
    Packed atLimit = inflateAll(pack(Bytes(limit, 0), "zlib", 9), 4096);
    EXPECT_EQ(atLimit.rc, Z_STREAM_END);
    EXPECT_EQ(atLimit.out.size(), limit);
    Bytes past(limit + 1, 0);
    Bytes packed = pack(past, "zlib", 9);
    // Shows that the packed input is small, so the refusal below comes from the output size.
    EXPECT_LT(packed.size(), size_t{4096});
    EXPECT_EQ(inflateAll(packed, 4096).rc, Z_DATA_ERROR);
    // Repeats the refusal behind a gzip header, well past the limit instead of one byte over.
    EXPECT_EQ(inflateAll(pack(Bytes(2 * limit, 0), "gzip", 9), 4096).rc, Z_DATA_ERROR);
}

}  // namespace
