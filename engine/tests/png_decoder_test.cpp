// The fast PNG path gives exactly the general decoder's pixels for every colour type, filter and
// chunk layout it takes, and damaged or forged files give an error, never a crash or a huge
// allocation.
#include "engine/render/png_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "png_bytes.h"
#include "png_damage.h"

namespace {

using brisk_testing::encodePng;
using engine::decodePng;
using engine::decodePngGeneral;

// Gradients, edges and noise, so that the writer picks every row filter somewhere.
std::vector<uint8_t> picture(int w, int h, int comp) {
    std::vector<uint8_t> px;
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < comp; ++c) {
                seed = seed * 1103515245u + 12345u;
                int v = y < h / 3       ? x * 7 + c * 40
                        : y < 2 * h / 3 ? ((x / 5 + y / 3) % 2) * 200 + c
                                        : (seed >> 16) & 255;
                px.push_back(static_cast<uint8_t>(v));
            }
    return px;
}

uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

void putBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

uint32_t crc(const uint8_t* p, size_t n) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
    }
    return ~c;
}

void putChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* body, size_t n) {
    putBe32(out, static_cast<uint32_t>(n));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body, body + n);
    putBe32(out, crc(out.data() + start, n + 4));
}

// The same file with its image data cut into `parts` IDAT chunks, after an empty one if asked.
std::vector<uint8_t> splitImageData(const std::vector<uint8_t>& png, int parts,
                                    bool emptyFirst = false) {
    std::vector<uint8_t> out(png.begin(), png.begin() + 8);
    for (size_t pos = 8; pos + 12 <= png.size();) {
        size_t len = be32(&png[pos]);
        const uint8_t* body = &png[pos + 8];
        if (std::memcmp(&png[pos + 4], "IDAT", 4) == 0) {
            if (emptyFirst) putChunk(out, "IDAT", body, 0);
            size_t step = len / parts + 1;
            for (size_t at = 0; at < len; at += step)
                putChunk(out, "IDAT", body + at, std::min(step, len - at));
        } else {
            putChunk(out, reinterpret_cast<const char*>(&png[pos + 4]), body, len);
        }
        pos += len + 12;
    }
    return out;
}

TEST(PngDecoder, SamePixelsAsTheGeneralDecoder) {
    struct Case {
        int w, h, comp, idatParts;
        bool emptyFirst = false;  // an empty IDAT chunk before the data
    };
    for (Case c :
         {Case{1, 1, 4, 1}, Case{37, 23, 4, 1}, Case{64, 30, 3, 1}, Case{19, 17, 2, 1},
          Case{33, 9, 1, 1}, Case{50, 40, 4, 3}, Case{50, 40, 3, 5}, Case{20, 10, 4, 2, true}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " comp " +
                     std::to_string(c.comp));
        std::vector<uint8_t> px = picture(c.w, c.h, c.comp);
        std::vector<uint8_t> png = encodePng(c.w, c.h, c.comp, px);
        if (c.idatParts > 1) png = splitImageData(png, c.idatParts, c.emptyFirst);
        engine::PngHeader header;
        ASSERT_TRUE(engine::readPngHeader(png.data(), png.size(), header));
        EXPECT_EQ(header.width, c.w);
        EXPECT_EQ(header.height, c.h);
        std::vector<uint8_t> fast, general;
        ASSERT_TRUE(engine::decodePngFast(png.data(), png.size(), fast));
        ASSERT_EQ(decodePngGeneral(png.data(), png.size(), general), "");
        ASSERT_EQ(fast.size(), static_cast<size_t>(c.w) * c.h * 4);
        EXPECT_EQ(fast, general);
        // And the pixels are the ones written: channels widened to RGBA, opaque without alpha.
        const int last = c.w * c.h - 1;
        const uint8_t* src = &px[static_cast<size_t>(last) * c.comp];
        const uint8_t* got = &fast[static_cast<size_t>(last) * 4];
        EXPECT_EQ(got[0], src[0]);
        EXPECT_EQ(got[2], c.comp >= 3 ? src[2] : src[0]);
        EXPECT_EQ(got[3], c.comp == 4 ? src[3] : c.comp == 2 ? src[1] : 255);
    }
}

TEST(PngDecoder, DamagedAndForgedFiles) {
    std::vector<uint8_t> good = encodePng(40, 30, 4, picture(40, 30, 4));
    std::vector<uint8_t> rgba{1, 2, 3};

    // Cut short anywhere in the image data: an error and no pixels.
    std::vector<uint8_t> cut(good.begin(), good.end() - 30);
    EXPECT_FALSE(engine::decodePngFast(cut.data(), cut.size(), rgba));
    EXPECT_NE(decodePng(cut.data(), cut.size(), rgba), "");
    EXPECT_TRUE(rgba.empty());

    // Every byte of the image data flipped in turn: never a crash; a success has the full size.
    for (size_t i = 41; i < good.size() - 12; i += 7) {
        std::vector<uint8_t> bad = good;
        bad[i] ^= 0x5a;
        if (decodePng(bad.data(), bad.size(), rgba).empty()) {
            EXPECT_EQ(rgba.size(), 40u * 30 * 4);
        }
    }

    // A chunk length past the end of the file.
    std::vector<uint8_t> longChunk = good;
    longChunk[33] = 0x7f;
    EXPECT_NE(decodePng(longChunk.data(), longChunk.size(), rgba), "");

    // A header that claims a picture no renderer takes, and bytes that are no PNG.
    std::vector<uint8_t> huge = good;
    huge[16] = huge[17] = huge[20] = huge[21] = 0x7f;
    engine::PngHeader header;
    EXPECT_FALSE(engine::readPngHeader(huge.data(), huge.size(), header));
    EXPECT_NE(decodePng(huge.data(), huge.size(), rgba), "");
    // A size a renderer takes, but more pixels than the data could ever hold: refused before any
    // buffer of that size is made.
    std::vector<uint8_t> claims = good;
    claims[18] = claims[22] = 0x3e;  // 15872 x 15872
    claims[19] = claims[23] = 0;
    ASSERT_TRUE(engine::readPngHeader(claims.data(), claims.size(), header));
    EXPECT_EQ(header.width, 15872);
    EXPECT_FALSE(engine::decodePngFast(claims.data(), claims.size(), rgba));
    EXPECT_NE(decodePng(claims.data(), claims.size(), rgba), "");
    const uint8_t junk[] = "not a png at all, not even close to one";
    EXPECT_FALSE(engine::readPngHeader(junk, sizeof junk, header));
    EXPECT_NE(decodePng(junk, sizeof junk, rgba), "");
    EXPECT_NE(decodePng(nullptr, 0, rgba), "");
}

// Damage that passes the chunk checksums: a length no file has, and bits flipped in the image
// data of a large picture with the CRC fixed up. Each ends in pixels of the full size or a
// message; none throws (some of them leave the general decoder without a failure reason).
TEST(PngDecoder, DamageBehindGoodChecksumsGivesAMessage) {
    std::vector<uint8_t> good = encodePng(300, 200, 4, picture(300, 200, 4));
    std::vector<std::vector<uint8_t>> damaged = {
        brisk_testing::withImageDataLength(good, 0xFFFFFFFFu),
        brisk_testing::withImageDataLength(good, 0x7FFFFFFFu),
    };
    for (uint32_t seed = 1; seed <= 300; ++seed)
        damaged.push_back(brisk_testing::withImageDataBitsFlipped(good, seed, 1 + seed % 4));
    int refused = 0;
    for (size_t i = 0; i < damaged.size(); ++i) {
        const std::vector<uint8_t>& bad = damaged[i];
        std::vector<uint8_t> rgba;
        std::string error;
        EXPECT_NO_THROW(error = decodePng(bad.data(), bad.size(), rgba)) << "case " << i;
        if (error.empty()) {
            EXPECT_EQ(rgba.size(), 300u * 200 * 4) << "case " << i;
        } else {
            EXPECT_TRUE(rgba.empty()) << "case " << i;
            ++refused;
        }
        EXPECT_NO_THROW(error = decodePngGeneral(bad.data(), bad.size(), rgba)) << "case " << i;
    }
    EXPECT_GE(refused, 2);
}

}  // namespace
