#pragma once
// The log's usual lines (integers, strings, characters) formatted without printf: vsnprintf
// costs several times more than the text it writes, and the game logs dozens of lines a move.

#include <cstdarg>
#include <cstddef>

namespace engine {

// Writes `format` with `args` into out[0, room) and returns the length written, with no
// terminating NUL. Returns -1, having written anything, when the format holds what it leaves
// to vsnprintf (flags, widths, precisions, floating point, pointers, hex, a null string ...) or
// the text does not fit: the caller formats the line with vsnprintf from a copy of the list.
int formatPlain(char* out, size_t room, const char* format, va_list args);

}  // namespace engine
