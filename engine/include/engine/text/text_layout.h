#pragma once
// What the labels share: alignment choices and UTF-8 decoding.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

// The most a label shows: no text the game has comes near it, and laying out a megabyte of
// text would hold a frame for seconds.
inline constexpr size_t kMaxLabelTextBytes = 4096;

// `text` when it is within kMaxLabelTextBytes; else cut there (at a character's start) with a
// log line naming `what` (the label kind).
std::string boundedLabelText(const std::string& text, const char* what);

// Code points of a UTF-8 text. A malformed byte becomes U+FFFD, so a bad string shows a box
// rather than swallowing the rest of the line.
std::vector<char32_t> decodeUtf8(const std::string& text);

// True for the characters after which a line may break without a space (CJK ideographs, kana,
// full-width punctuation).
bool isBreakableWithoutSpace(char32_t c);

// Splits a text into lines at "\n" and, when maxWidth > 0, before a word (or a CJK character)
// that would pass maxWidth; spaces at a wrap are dropped. A word longer than the width is cut
// between characters. advance(prev, c) is the pen advance of c after prev (0 at a line start).
using AdvanceFn = std::function<float(char32_t prev, char32_t c)>;
std::vector<std::u32string> breakLines(const std::vector<char32_t>& text, float maxWidth,
                                       const AdvanceFn& advance);

// Pen width of one line.
float lineWidth(const std::u32string& line, const AdvanceFn& advance);

// Where a line starts for an alignment: 0, half, or all of the room left by the line.
inline float alignedOffset(TextHAlignment align, float room) {
    switch (align) {
        case TextHAlignment::Center:
            return room / 2;
        case TextHAlignment::Right:
            return room;
        default:
            return 0;
    }
}

}  // namespace engine
