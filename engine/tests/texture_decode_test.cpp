// A picture read from a file decodes when its pixels are first asked for, frees them on request
// and decodes again; bytes that are not a picture give no texture, and a body that does not
// decode reads as transparent pixels of the header's size.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/texture.h"

#include "png_bytes.h"
#include "png_damage.h"

namespace {

using engine::Texture;

// A 3 x 2 PNG whose pixel i is (i, 2i, 3i, 255 - i).
std::vector<uint8_t> smallPng() {
    std::vector<uint8_t> px;
    for (int i = 0; i < 6; ++i)
        for (int v : {i, 2 * i, 3 * i, 255 - i}) px.push_back(static_cast<uint8_t>(v));
    return brisk_testing::encodePng(3, 2, 4, px);
}

struct Errors {
    Errors() {
        engine::setLogSink(
            [this](engine::LogPriority p, const std::string&, const std::string& line) {
                if (p == engine::LogPriority::Error) lines.push_back(line);
            });
    }
    ~Errors() { engine::setLogSink({}); }
    std::vector<std::string> lines;
};

TEST(TextureDecode, SizeComesFromTheHeaderAndPixelsOnFirstUseAgainAfterRelease) {
    unsigned before = Texture::decodeCount();
    auto t = Texture::createFromEncoded(smallPng(), "small.png");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->pixelsWide(), 3);
    EXPECT_EQ(t->pixelsHigh(), 2);
    EXPECT_FLOAT_EQ(t->getContentSize().width, 1.5f);
    EXPECT_FALSE(t->hasDecodedPixels());
    EXPECT_EQ(Texture::decodeCount(), before);

    const std::vector<uint8_t>& px = t->pixels();
    ASSERT_EQ(px.size(), 24u);
    EXPECT_EQ(px[5 * 4 + 0], 5);
    EXPECT_EQ(px[5 * 4 + 2], 15);
    EXPECT_EQ(px[5 * 4 + 3], 250);
    t->pixels();
    EXPECT_EQ(Texture::decodeCount(), before + 1);

    t->releasePixels();
    EXPECT_FALSE(t->hasDecodedPixels());
    EXPECT_EQ(t->pixels()[5 * 4 + 1], 10);
    EXPECT_EQ(Texture::decodeCount(), before + 2);
}

// A picture read from a file gives its encoded bytes back with its pixels and reads the file
// again when it must decode once more; a file gone by then is a picture that does not decode.
TEST(TextureDecode, PictureOfAFileReadsItAgainAfterRelease) {
    namespace fs = std::filesystem;
    struct Folder {
        fs::path path = fs::temp_directory_path() / ("brisk_reread_" + std::to_string(::getpid()));
        Folder() { fs::create_directories(path); }
        ~Folder() { fs::remove_all(path); }
    } folder;
    const std::vector<uint8_t> png = smallPng();
    const std::string file = (folder.path / "small.png").string();
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()),
                  static_cast<std::streamsize>(png.size()));
    }
    auto t = Texture::createFromEncoded(png, "small.png");
    ASSERT_TRUE(t);
    t->setSourcePath(file);
    const std::vector<uint8_t> first = t->pixels();
    t->releasePixels();
    EXPECT_TRUE(t->isFromFile());
    EXPECT_EQ(t->pixels(), first);

    Errors errors;
    t->releasePixels();
    fs::remove(file);
    std::vector<Texture*> one = {t.get(), t.get()};
    Texture::decodeTogether(one);
    EXPECT_EQ(t->pixels(), std::vector<uint8_t>(24, 0));
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find(file), std::string::npos) << errors.lines[0];

    // Pixels set in memory replace the file's picture for good.
    t->updatePixels(1, 1, {9, 9, 9, 9});
    t->releasePixels();
    EXPECT_FALSE(t->isFromFile());
    EXPECT_EQ(t->pixels(), (std::vector<uint8_t>{9, 9, 9, 9}));
}

TEST(TextureDecode, PixelsMadeInMemoryAreNeverReleased) {
    auto t = Texture::createWithPixels(1, 1, {1, 2, 3, 4});
    ASSERT_TRUE(t);
    t->releasePixels();
    EXPECT_EQ(t->pixels(), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(TextureDecode, BadBytes) {
    Errors errors;
    EXPECT_FALSE(
        Texture::createFromEncoded({'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}, "junk.png"));
    EXPECT_FALSE(Texture::createFromEncoded({}, "empty.png"));
    ASSERT_EQ(errors.lines.size(), 2u);

    // A good header with a broken body: the size stands, the pixels are transparent, one error.
    std::vector<uint8_t> png = smallPng();
    png.resize(png.size() - 20);
    auto t = Texture::createFromEncoded(png, "cut.png");
    ASSERT_TRUE(t);
    EXPECT_EQ(errors.lines.size(), 2u);
    EXPECT_EQ(t->pixels(), std::vector<uint8_t>(24, 0));
    ASSERT_EQ(errors.lines.size(), 3u);
    EXPECT_NE(errors.lines[2].find("cut.png"), std::string::npos);
}

TEST(TextureDecode, DecodedTogetherAsEachAlone) {
    std::vector<engine::RefPtr<Texture>> held;
    std::vector<Texture*> all;
    for (int i = 0; i < 6; ++i) {
        held.push_back(Texture::createFromEncoded(smallPng(), "p" + std::to_string(i) + ".png"));
        all.push_back(held.back().get());
    }
    all.push_back(all[0]);  // twice in the list, decoded once
    unsigned before = Texture::decodeCount();
    Texture::decodeTogether(all);
    EXPECT_EQ(Texture::decodeCount(), before + 6);
    auto alone = Texture::createFromEncoded(smallPng(), "alone.png");
    for (Texture* t : all) {
        EXPECT_TRUE(t->hasDecodedPixels());
        EXPECT_EQ(t->pixels(), alone->pixels());
    }
}

// Broken bodies decoded on worker threads: each is logged once and told to the failure handler
// on the calling thread, with whether it was required; nothing escapes a worker.
TEST(TextureDecode, FailuresAreToldOnTheCallingThread) {
    Errors errors;
    std::vector<std::pair<std::string, bool>> told;
    std::vector<std::thread::id> threads;
    Texture::setDecodeFailureHandler([&](const Texture& t) {
        told.emplace_back(t.getName(), t.isRequired());
        threads.push_back(std::this_thread::get_id());
    });
    std::vector<uint8_t> big =
        brisk_testing::encodePng(200, 100, 4, std::vector<uint8_t>(80000, 7));
    std::vector<engine::RefPtr<Texture>> held = {
        Texture::createFromEncoded(big, "good.png"),
        Texture::createFromEncoded(brisk_testing::withImageDataLength(big, 0xFFFFFFFFu),
                                   "huge.png"),
        Texture::createFromEncoded(brisk_testing::withImageDataLength(big, 12), "short.png"),
        Texture::createFromEncoded(big, "good2.png"),
    };
    held[1]->setRequired(true);
    std::vector<Texture*> all;
    for (auto& t : held) {
        ASSERT_TRUE(t);
        all.push_back(t.get());
    }
    Texture::decodeTogether(all);
    Texture::setDecodeFailureHandler({});
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, (std::vector<std::pair<std::string, bool>>{{"huge.png", true},
                                                               {"short.png", false}}));
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(errors.lines.size(), 2u);
    EXPECT_EQ(held[1]->pixels(), std::vector<uint8_t>(80000, 0));
    EXPECT_EQ(held[3]->pixels(), held[0]->pixels());
}

}  // namespace

namespace webp {

// The first bytes of a WebP file: the RIFF header and a first chunk of `kind` holding `body`.
std::vector<uint8_t> file(const char* kind, std::vector<uint8_t> body) {
    // Written into a buffer of its final size: growing a vector from a short initializer trips
    // GCC 12's array-bounds warning at -O3.
    std::vector<uint8_t> out(std::max<size_t>(20 + body.size(), 40), 0);
    const char riff[] = "RIFF\0\0\0\0WEBP";
    std::copy(riff, riff + 12, out.begin());
    std::copy(kind, kind + 4, out.begin() + 12);
    const uint32_t n = static_cast<uint32_t>(body.size());
    for (int i = 0; i < 4; ++i) out[16 + i] = static_cast<uint8_t>(n >> (8 * i));
    std::copy(body.begin(), body.end(), out.begin() + 20);
    return out;
}

std::vector<uint8_t> lossless(uint32_t w, uint32_t h) {
    uint32_t bits = (w - 1) | (h - 1) << 14;
    return file("VP8L", {0x2f, static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                         static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)});
}

std::vector<uint8_t> lossy(uint32_t w, uint32_t h) {
    return file("VP8 ",
                {0, 0, 0, 0x9d, 0x01, 0x2a, static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
                 static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8)});
}

std::vector<uint8_t> extended(uint32_t w, uint32_t h) {
    --w;
    --h;
    return file("VP8X", {0x10, 0, 0, 0, static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
                         static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(h),
                         static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h >> 16)});
}

}  // namespace webp

// The browser build packs its pictures as WebP and the browser decodes them: the engine takes
// the size from every form of header, and pixels it is asked for read as transparent with an
// error (never a crash or a garbage picture).
TEST(TextureDecode, WebpGivesItsSizeFromEachFormOfHeaderAndNoPixelsHere) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int w, h;
    };
    const Case cases[] = {
        {"lossless", webp::lossless(640, 1136), 640, 1136},
        {"lossy", webp::lossy(70, 3), 70, 3},
        {"extended", webp::extended(1024, 304), 1024, 304},
        {"largest lossless", webp::lossless(16384, 16384), 16384, 16384},
    };
    for (const Case& c : cases) {
        Errors errors;
        auto t = Texture::createFromEncoded(c.bytes, "p.png");
        ASSERT_TRUE(t) << c.what;
        EXPECT_EQ(t->pixelsWide(), c.w) << c.what;
        EXPECT_EQ(t->pixelsHigh(), c.h) << c.what;
        EXPECT_TRUE(t->isFromFile()) << c.what;
        if (c.w * c.h <= 1 << 20) {
            EXPECT_EQ(t->pixels().size(), static_cast<size_t>(c.w) * c.h * 4) << c.what;
            EXPECT_EQ(t->pixels()[3], 0) << c.what;
            EXPECT_EQ(errors.lines.size(), 1u) << c.what;
        }
    }
}

TEST(TextureDecode, BrokenWebpHeadersGiveNoTexture) {
    std::vector<uint8_t> badSignature = webp::lossless(4, 4);
    badSignature[20] = 0x2e;
    std::vector<uint8_t> badStartCode = webp::lossy(4, 4);
    badStartCode[23] = 0;
    std::vector<uint8_t> zeroWide = webp::lossy(0, 4);
    std::vector<uint8_t> tooWide = webp::extended(16385, 4);
    std::vector<uint8_t> unknownChunk = webp::file("ALPH", {1, 2, 3});
    std::vector<uint8_t> truncated = webp::lossless(4, 4);
    truncated.resize(22);
    for (const auto& bytes :
         {badSignature, badStartCode, zeroWide, tooWide, unknownChunk, truncated}) {
        Errors errors;
        EXPECT_FALSE(Texture::createFromEncoded(bytes, "p.png"));
        ASSERT_EQ(errors.lines.size(), 1u);
        EXPECT_NE(errors.lines[0].find("not a WebP"), std::string::npos) << errors.lines[0];
    }
}
