#pragma once
// Small text helpers shared by the catalogue, the strings table and the screens.

#include <string>
#include <string_view>
#include <vector>

namespace base {

// Splits `text` at every `delimiter`. An empty text gives no piece, a trailing delimiter adds no
// empty last piece, two delimiters in a row give an empty piece between them.
std::vector<std::string> splitString(std::string_view text, char delimiter);

// Reads a decimal integer the way the C library's atoi does (leading white space, optional sign,
// digits up to the first other character; no digits gives 0), but saturates at the limits of a
// 32-bit int instead of overflowing.
int parseIntLikeAtoi(std::string_view text);

// A file name or label text from a format with one integer ("candy%d.png", "%d").
std::string formatInt(const char* format, int n);

}  // namespace base
