/*
 * Shared text steps for the labels: limiting the length, decoding UTF-8 to code points, measuring
 * a line and wrapping text into lines. Widths come from the caller's advance function, so maxWidth
 * must be in the unit that function returns. lineWidth() and breakLines() call it with the
 * previous character of the same line, or 0 at its start, which is how kerning enters the sums.
 */
#include "engine/text/text_layout.h"

#include "engine/base/log.h"

namespace engine {

std::string boundedLabelText(const std::string& text, const char* what) {
    if (text.size() <= kMaxLabelTextBytes) return text;
    size_t cut = kMaxLabelTextBytes;
    // Back to the first byte of a character, so the kept text stays valid UTF-8.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    ELOGW("label", "%s: a text of %zu bytes cut to %zu", what, text.size(), cut);
    return text.substr(0, cut);
}

// Bytes E2 82 AC build up 0x02, then 0x82, then U+20AC. A bad or cut-short sequence gives U+FFFD
// and moves on one byte only, so E2 82 41 gives two U+FFFD and then 'A'.
std::vector<char32_t> decodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = s[i];
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

bool isBreakableWithoutSpace(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) ||  // CJK radicals, kana, ideographs
           (c >= 0xAC00 && c <= 0xD7AF) ||  // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
           (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms
           (c >= 0x20000 && c <= 0x2FFFF);  // extension ideographs
}

float lineWidth(const std::u32string& line, const AdvanceFn& advance) {
    float w = 0;
    char32_t prev = 0;
    for (char32_t c : line) {
        w += advance(prev, c);
        prev = c;
    }
    return w;
}

// Wraps greedily and returns at least one line, even for empty text. A maxWidth of 0 or less
// breaks only at newlines. With characters 10 wide and a maxWidth of 50, "ab cdef" overflows at
// 'e'; lastBreak is 3, so "ab" is pushed and "cd" carries on to become "cdef".
std::vector<std::u32string> breakLines(const std::vector<char32_t>& text, float maxWidth,
                                       const AdvanceFn& advance) {
    std::vector<std::u32string> lines;
    std::u32string line;
    float width = 0;
    size_t lastBreak = 0;  // where the next line would start when wrapping; 0 = nowhere yet

    auto trimmedPush = [&](std::u32string l) {
        while (!l.empty() && l.back() == U' ') l.pop_back();
        lines.push_back(std::move(l));
    };
    auto restart = [&](std::u32string rest) {
        size_t lead = rest.find_first_not_of(U' ');
        line = lead == std::u32string::npos ? std::u32string() : rest.substr(lead);
        width = lineWidth(line, advance);
        // Break positions are indexes into the line, so they are worked out again for the new,
        // shorter one.
        lastBreak = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            if (i > 0 && isBreakableWithoutSpace(line[i])) lastBreak = i;
            if (line[i] == U' ' || isBreakableWithoutSpace(line[i])) lastBreak = i + 1;
        }
    };

    for (char32_t c : text) {
        if (c == U'\n') {
            lines.push_back(line);
            line.clear();
            width = 0;
            lastBreak = 0;
            continue;
        }
        if (c == U'\r') continue;
        // A break is allowed before such a character as well as after it; the second case is
        // recorded once it is in the line.
        if (!line.empty() && isBreakableWithoutSpace(c)) lastBreak = line.size();
        float a = advance(line.empty() ? 0 : line.back(), c);
        // A space does not trigger a wrap: it may run past the width and is trimmed if the line
        // breaks there. The 0.01 absorbs float rounding, so text exactly as wide as the box stays
        // on one line.
        if (maxWidth > 0 && c != U' ' && !line.empty() && width + a > maxWidth + 0.01f) {
            // Break at the last opportunity, or cut the word here when there was none.
            size_t at = (lastBreak > 0 && lastBreak <= line.size()) ? lastBreak : line.size();
            std::u32string rest = line.substr(at);
            line.resize(at);
            trimmedPush(line);
            restart(rest);
            if (!line.empty() && isBreakableWithoutSpace(c)) lastBreak = line.size();
            // Measured again, since the character before c, and with it the kerning, may have
            // changed.
            a = advance(line.empty() ? 0 : line.back(), c);
        }
        line.push_back(c);
        width += a;
        if (c == U' ' || isBreakableWithoutSpace(c)) lastBreak = line.size();
    }
    lines.push_back(line);
    return lines;
}

}  // namespace engine
