/*
 * Formats integer-only texts by hand and leaves anything else to vsnprintf. formatIntegers walks
 * the format once and gives up at the first thing it can't handle; formatIntegersInto then starts
 * over from a second copy of the arguments, since the first may be partly consumed.
 */
#include "base/integer_format.h"

#include <cstdio>

namespace base {

bool formatIntegers(char* out, size_t room, const char* format, va_list args) {
    size_t n = 0;
    auto put = [&](char c) {
        // Keeps a byte for the NUL; written as n + 1 because room - 1 would wrap when room is 0.
        if (n + 1 >= room) return false;
        out[n++] = c;
        return true;
    };
    for (const char* f = format; *f; ++f) {
        if (*f != '%') {
            if (!put(*f)) return false;
            continue;
        }
        ++f;
        if (*f == '%') {
            if (!put('%')) return false;
            continue;
        }
        int width = 0;
        // "%02d" gives width 2 and leaves f on the 'd'; "%5d" or "%010d" fails the check below.
        if (f[0] == '0' && f[1] >= '1' && f[1] <= '9') {
            width = f[1] - '0';
            f += 2;
        }
        if (*f != 'd') return false;
        const int value = va_arg(args, int);
        // Digits of the magnitude, least significant first; unsigned so INT_MIN works.
        unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : unsigned(value);
        char digits[12];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (value < 0 && !put('-')) return false;
        // The sign counts towards the width: -5 with "%03d" gives "-05".
        for (int pad = count + (value < 0 ? 1 : 0); pad < width; ++pad)
            if (!put('0')) return false;
        while (count)
            if (!put(digits[--count])) return false;
    }
    // An empty format never reaches put, so zero room is caught here.
    if (room == 0) return false;
    out[n] = '\0';
    return true;
}

void formatIntegersInto(char* out, size_t room, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    if (!formatIntegers(out, room, format, args)) std::vsnprintf(out, room, format, again);
    va_end(again);
    va_end(args);
}

}  // namespace base
