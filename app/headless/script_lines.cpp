/*
 * Reads a script byte by byte from the stream's buffer into a bounded line, and turns such a line
 * into short printable text for error messages.
 */
#include "headless/script_lines.h"

#include <cstdio>

namespace headless {
namespace {

constexpr size_t kShownBytes = 80;

// The length of the UTF-8 sequence that starts at `i`, or 0 when none does.
size_t utf8Length(const std::string& s, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 0;
    // A sequence cut off by the end of the string counts as none, which also keeps the reads below
    // in range.
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    return n;
}

}  // namespace

LineRead readScriptLine(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* source = in.rdbuf();
    if (!source) return LineRead::End;
    for (;;) {
        int c = source->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            // Reading the buffer directly bypasses the stream's own flags, so the end is recorded
            // by hand.
            in.setstate(std::ios::eofbit);
            return line.empty() ? LineRead::End : LineRead::Line;
        }
        if (c == '\n') return LineRead::Line;
        // Tested after the newline, so 4096 bytes followed by "\n" still make a line; a 4097th
        // byte is put back.
        if (line.size() == kMaxScriptLine) {
            source->sungetc();
            return LineRead::TooLong;
        }
        line.push_back(static_cast<char>(c));
    }
}

std::string shownLine(const std::string& line, bool whole) {
    std::string out;
    size_t i = 0;
    for (; i < line.size() && i < kShownBytes;) {
        auto b = static_cast<unsigned char>(line[i]);
        if (b >= 0x80) {
            // A sequence crossing byte 80 is not copied: a two-byte one starting at 79 shows only
            // its first byte, as \xNN.
            if (size_t n = utf8Length(line, i); n > 0 && i + n <= kShownBytes) {
                out.append(line, i, n);
                i += n;
                continue;
            }
        }
        if (b < 0x20 || b >= 0x7f) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            out += hex;
        } else {
            // Doubled, so a typed \x41 cannot be mistaken for an escaped byte.
            if (b == '\\') out += '\\';
            out += static_cast<char>(b);
        }
        ++i;
    }
    if (!whole) {
        out += "...";
    } else if (i < line.size()) {
        out += "... (" + std::to_string(line.size()) + " bytes)";
    }
    return out;
}

}  // namespace headless
