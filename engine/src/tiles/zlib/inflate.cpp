// Inflate (RFC 1950/1951/1952) for the web build; see zlib.h. The first call decodes the whole
// stream into a buffer, later calls hand it out.
#include <algorithm>
#include <cstring>
#include <vector>

#include "zlib.h"

// Lives in the stream's `state` between calls. `handedOut` counts the bytes of `out` already
// copied to the caller, and `result` keeps a decoding failure so that later calls return it again.
struct BriskInflateState {
    std::vector<uint8_t> out;
    size_t handedOut = 0;
    bool decoded = false;
    int result = Z_OK;
};

namespace {

// Far more than any tile layer; a stream that expands past it is refused, not decoded. The test
// build sets a small limit, so that passing it takes a small stream.
#ifndef BRISK_INFLATE_MAX_OUTPUT
#define BRISK_INFLATE_MAX_OUTPUT (size_t{64} << 20)
#endif
constexpr size_t kMaxOutput = BRISK_INFLATE_MAX_OUTPUT;

// `counts[len]` is the number of codes of that length; `symbols` lists the used symbols by code
// length, then by value. No code bits are stored, because canonical codes follow from these two.
struct Huffman {
    uint16_t counts[16] = {};
    uint16_t symbols[320] = {};
};

// Hands out bits from the low end of each byte upwards. It borrows the input, which must outlive
// the reader.
class BitReader {
public:
    BitReader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    // Loads a byte only when bits are short, so fewer than 8 stay buffered between calls and the
    // 32-bit buffer cannot overflow at the widths used here, 13 at most. From the byte 0x05,
    // bits(1) gives 1 and then bits(2) gives 2. A count of 0 gives 0 and reads nothing.
    bool bits(int count, unsigned& out) {
        while (have_ < count) {
            if (pos_ >= n_) return false;
            buf_ |= static_cast<uint32_t>(p_[pos_++]) << have_;
            have_ += 8;
        }
        out = buf_ & ((1u << count) - 1);
        buf_ >>= count;
        have_ -= count;
        return true;
    }
    // The buffered bits are the rest of the last byte loaded, so dropping them leaves `pos_` at
    // the next whole byte.
    void alignToByte() {
        buf_ = 0;
        have_ = 0;
    }
    size_t pos() const { return pos_; }
    // Checks no bounds and ignores buffered bits: call it on a fresh or aligned reader, with a
    // length already tested against size().
    void skip(size_t n) { pos_ += n; }
    const uint8_t* data() const { return p_; }
    size_t size() const { return n_; }

private:
    const uint8_t* p_;
    size_t n_, pos_ = 0;
    uint32_t buf_ = 0;
    int have_ = 0;
};

// Canonical code from code lengths; false when the lengths over-subscribe.
bool build(Huffman& h, const uint8_t* lengths, int n) {
    std::memset(h.counts, 0, sizeof h.counts);
    for (int i = 0; i < n; ++i) h.counts[lengths[i]]++;
    // Length 0 marks an unused symbol, which must not count as a code.
    h.counts[0] = 0;
    // `left` is the number of codes still free at each length; it doubles with every bit. Three
    // codes of length 1 give 2 - 3 = -1 and are refused. A set that leaves codes free passes, and
    // decodeSymbol() fails if such a code turns up.
    int left = 1;
    for (int len = 1; len < 16; ++len) {
        left <<= 1;
        left -= h.counts[len];
        if (left < 0) return false;
    }
    // `offs[len]` is where the symbols of that length start. Lengths {2, 1, 2} give offsets 0 and
    // 1 for lengths 1 and 2, hence symbols {1, 0, 2}.
    uint16_t offs[16] = {};
    for (int len = 1; len < 15; ++len) offs[len + 1] = offs[len] + h.counts[len];
    for (int i = 0; i < n; ++i) {
        if (lengths[i]) h.symbols[offs[lengths[i]]++] = static_cast<uint16_t>(i);
    }
    return true;
}

// Reads a code bit by bit, highest bit first. `first` is the lowest code of the current length and
// `index` the place of its symbol. With lengths {2, 1, 2}, the bits 1, 1 miss at length 1, then
// code 3 against first 2 and index 1 picks symbols[2], which is 2. Returns -1 when the input ends
// or no code matches.
int decodeSymbol(BitReader& in, const Huffman& h) {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len < 16; ++len) {
        unsigned bit = 0;
        if (!in.bits(1, bit)) return -1;
        code |= static_cast<int>(bit);
        int count = h.counts[len];
        if (code - count < first) return h.symbols[index + (code - first)];
        index += count;
        first += count;
        first <<= 1;
        code <<= 1;
    }
    return -1;
}

// Indexed by symbol minus 257. Symbol 266 is entry 9: base 13 plus one extra bit, so a length of
// 13 or 14.
const uint16_t kLenBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t kLenExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                             2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t kDistBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                              33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                              1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t kDistExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                              6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

bool inflateBlock(BitReader& in, std::vector<uint8_t>& out, const Huffman& lit,
                  const Huffman& dist) {
    while (true) {
        int sym = decodeSymbol(in, lit);
        if (sym < 0) return false;
        if (sym < 256) {
            out.push_back(static_cast<uint8_t>(sym));
        } else if (sym == 256) {
            return true;
        } else {
            sym -= 257;
            // The fixed table also has codes for 286 and 287, which stand for no length and would
            // index past the tables.
            if (sym >= 29) return false;
            unsigned extra = 0;
            if (!in.bits(kLenExtra[sym], extra)) return false;
            size_t len = kLenBase[sym] + extra;
            int d = decodeSymbol(in, dist);
            if (d < 0 || d >= 30) return false;
            if (!in.bits(kDistExtra[d], extra)) return false;
            size_t back = kDistBase[d] + extra;
            // `out` holds everything since the start of the stream, so a match may reach into
            // earlier blocks but not before the first byte.
            if (back > out.size()) return false;
            size_t from = out.size() - back;
            // Goes byte by byte because a match may overlap its own output: after "ab", distance 2
            // and length 5 append "ababa". Indexing stays valid when push_back reallocates.
            for (size_t i = 0; i < len; ++i) out.push_back(out[from + i]);
        }
        // Tested after every symbol; one match adds at most 258 bytes, so the overshoot stays
        // small.
        if (out.size() > kMaxOutput) return false;
    }
}

// Works in two stages: a small code is read first, and that code then decodes the lengths from
// which both real tables are built.
bool dynamicTables(BitReader& in, Huffman& lit, Huffman& dist) {
    unsigned hlit = 0, hdist = 0, hclen = 0;
    if (!in.bits(5, hlit) || !in.bits(5, hdist) || !in.bits(4, hclen)) return false;
    hlit += 257;
    hdist += 1;
    hclen += 4;
    // These bounds also keep the total at 316 lengths or fewer, within the 320 entries below.
    if (hlit > 286 || hdist > 30) return false;
    static const uint8_t kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                       11, 4,  12, 3, 13, 2, 14, 1, 15};
    uint8_t lengths[320] = {};
    for (unsigned i = 0; i < hclen; ++i) {
        unsigned v = 0;
        if (!in.bits(3, v)) return false;
        lengths[kOrder[i]] = static_cast<uint8_t>(v);
    }
    Huffman lens;
    if (!build(lens, lengths, 19)) return false;
    unsigned index = 0;
    std::memset(lengths, 0, sizeof lengths);
    // Literal and distance lengths form one sequence, so a repeat may run across the border
    // between them.
    while (index < hlit + hdist) {
        int sym = decodeSymbol(in, lens);
        if (sym < 0) return false;
        if (sym < 16) {
            lengths[index++] = static_cast<uint8_t>(sym);
            continue;
        }
        // Symbol 16 repeats the previous length 3 to 6 times, so it cannot come first; 17 writes 3
        // to 10 zeros, and 18 writes 11 to 138.
        unsigned repeat = 0, value = 0;
        if (sym == 16) {
            if (index == 0 || !in.bits(2, repeat)) return false;
            value = lengths[index - 1];
            repeat += 3;
        } else if (sym == 17) {
            if (!in.bits(3, repeat)) return false;
            repeat += 3;
        } else {
            if (!in.bits(7, repeat)) return false;
            repeat += 11;
        }
        if (index + repeat > hlit + hdist) return false;
        while (repeat--) lengths[index++] = static_cast<uint8_t>(value);
    }
    // Without a code for 256 the block could never end properly.
    if (lengths[256] == 0) return false;
    return build(lit, lengths, static_cast<int>(hlit)) &&
           build(dist, lengths + hlit, static_cast<int>(hdist));
}

bool inflateRaw(BitReader& in, std::vector<uint8_t>& out) {
    unsigned last = 0;
    while (!last) {
        unsigned type = 0;
        if (!in.bits(1, last) || !in.bits(2, type)) return false;
        if (type == 0) {
            // The length of a stored block starts at a byte boundary, after the unused bits of the
            // block header.
            in.alignToByte();
            size_t p = in.pos();
            if (p + 4 > in.size()) return false;
            const uint8_t* d = in.data() + p;
            unsigned len = d[0] | (d[1] << 8), nlen = d[2] | (d[3] << 8);
            // The second number must be the complement of the first: a length of 5 is stored as 05
            // 00 FA FF.
            if ((len ^ 0xFFFF) != nlen || p + 4 + len > in.size()) return false;
            out.insert(out.end(), d + 4, d + 4 + len);
            in.skip(4 + len);
        } else if (type == 1) {
            static Huffman fixedLit, fixedDist;
            static bool ready = false;
            if (!ready) {
                uint8_t l[320];
                for (int i = 0; i < 144; ++i) l[i] = 8;
                for (int i = 144; i < 256; ++i) l[i] = 9;
                for (int i = 256; i < 280; ++i) l[i] = 7;
                for (int i = 280; i < 288; ++i) l[i] = 8;
                build(fixedLit, l, 288);
                for (int i = 0; i < 30; ++i) l[i] = 5;
                build(fixedDist, l, 30);
                ready = true;
            }
            if (!inflateBlock(in, out, fixedLit, fixedDist)) return false;
        } else if (type == 2) {
            Huffman lit, dist;
            if (!dynamicTables(in, lit, dist) || !inflateBlock(in, out, lit, dist)) return false;
        } else {
            return false;
        }
        // Stored blocks do not pass through inflateBlock(), so the limit is tested here too.
        if (out.size() > kMaxOutput) return false;
    }
    return true;
}

// Skips a zlib or gzip header; the offset of the deflate data, or 0 when neither fits.
size_t headerLength(const uint8_t* p, size_t n) {
    // The first two bytes, read as a big-endian number, must divide by 31: 0x78 0x9C is 30876 = 31
    // * 996.
    if (n >= 2 && (p[0] & 0x0F) == 8 && ((p[0] << 8) | p[1]) % 31 == 0) {
        return (p[1] & 0x20) ? 0 : 2;  // a preset dictionary is not ours to have
    }
    if (n >= 10 && p[0] == 0x1F && p[1] == 0x8B && p[2] == 8) {
        uint8_t flags = p[3];
        size_t pos = 10;
        if (flags & 4) {
            if (pos + 2 > n) return 0;
            pos += 2 + (p[pos] | (p[pos + 1] << 8));
        }
        for (uint8_t bit : {uint8_t{8}, uint8_t{16}}) {
            if (!(flags & bit)) continue;
            while (pos < n && p[pos]) ++pos;
            ++pos;
        }
        if (flags & 2) pos += 2;
        // The optional fields may have moved `pos` past the end; this one test catches that as
        // well as a header with no data after it.
        return pos < n ? pos : 0;
    }
    return 0;
}

}  // namespace

// The window argument is ignored, since headerLength() tells the format from the data. The state
// allocated here is released by inflateEnd().
int inflateInit2(z_stream* strm, int) {
    if (!strm) return Z_STREAM_ERROR;
    strm->state = new BriskInflateState();
    strm->total_in = strm->total_out = 0;
    strm->msg = nullptr;
    return Z_OK;
}

// The whole stream must be in `next_in` at the first call, because input supplied later is not
// looked at.
int inflate(z_stream* strm, int) {
    if (!strm || !strm->state) return Z_STREAM_ERROR;
    BriskInflateState& s = *strm->state;
    if (!s.decoded) {
        s.decoded = true;
        size_t start = headerLength(strm->next_in, strm->avail_in);
        BitReader in(strm->next_in, strm->avail_in);
        in.skip(start);
        if (start == 0 || !inflateRaw(in, s.out)) {
            s.result = Z_DATA_ERROR;
            strm->msg = "invalid compressed data";
        }
        // All input is reported as used, even after a failure or when bytes follow the last block.
        strm->total_in += strm->avail_in;
        strm->next_in += strm->avail_in;
        strm->avail_in = 0;
    }
    if (s.result != Z_OK) return s.result;
    size_t n = std::min<size_t>(strm->avail_out, s.out.size() - s.handedOut);
    // No room while output remains is an error; Z_OK here would keep a draining loop going without
    // progress.
    if (n == 0 && s.handedOut < s.out.size()) return Z_BUF_ERROR;
    // An empty output (a stream of no bytes) has no data pointer; memcpy must not see it.
    if (n > 0) std::memcpy(strm->next_out, s.out.data() + s.handedOut, n);
    s.handedOut += n;
    strm->next_out += n;
    strm->avail_out -= static_cast<uInt>(n);
    strm->total_out += n;
    // Draining 2500 bytes by 1000 returns Z_OK twice, then Z_STREAM_END with the last 500.
    return s.handedOut == s.out.size() ? Z_STREAM_END : Z_OK;
}

int inflateEnd(z_stream* strm) {
    if (!strm) return Z_STREAM_ERROR;
    delete strm->state;
    // Makes a second call harmless, and a later inflate() returns Z_STREAM_ERROR.
    strm->state = nullptr;
    return Z_OK;
}
