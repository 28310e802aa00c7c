#pragma once
// Script lines read within bounds, and shown in messages as text: a script is typed or written
// by a program, so a line longer than any command, or bytes that are no text, are refused with
// a short, readable echo rather than read for ever or copied raw into the error.

#include <cstddef>
#include <istream>
#include <string>

namespace headless {

// Longer than any command line (a `type` text, a map path).
inline constexpr size_t kMaxScriptLine = 4096;

enum class LineRead { Line, End, TooLong };

// The next line without its "\n" (also a last line without one). TooLong when kMaxScriptLine
// bytes came without an end: `line` holds them and the rest is left unread (it may never end,
// as from /dev/zero).
LineRead readScriptLine(std::istream& in, std::string& line);

// `line` for a message: its first 80 bytes, control bytes and bytes that are not UTF-8 as \xNN
// and a backslash as \\, followed by "... (N bytes)" when cut, or by "..." alone when `line` is
// only the start of what was sent.
std::string shownLine(const std::string& line, bool whole = true);

}  // namespace headless
