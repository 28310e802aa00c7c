#pragma once
// Texts made of integers ("%d", "%d/%d", "%02d:%02d", "candy%d.png") written without printf:
// vsnprintf costs many times what they hold, and the board writes them for every cleared cell.

#include <cstdarg>
#include <cstddef>
#include <string>

namespace base {

// Writes `format` with `args` into out[0, room), NUL-terminated, when the format holds only
// "%d", "%0Nd" (N one digit) and "%%" and the text fits; false otherwise (out is then garbage and
// the caller formats with vsnprintf from a copy of the list).
bool formatIntegers(char* out, size_t room, const char* format, va_list args);

// printf of an integers-only format into out[0, room), as snprintf would write it (cut to fit).
void formatIntegersInto(char* out, size_t room, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace base
