/*
 * Builds a log line in one pass over the format: plain text and strings are copied, integers go
 * through std::to_chars, and any other conversion ends the pass with -1. The write position moves
 * from the start of the buffer towards its end, and a piece that would cross the end also gives
 * -1, so the caller can start over with vsnprintf.
 */
#include "log_format.h"

#include <charconv>
#include <cstring>

namespace engine {
namespace {

// The length modifier: none, l, ll or z. It picks the type va_arg reads, which must match what the
// caller passed.
enum class Width { Int, Long, LongLong, Size };

// Moves `at` past the digits only on success; std::to_chars reports a number that does not fit
// instead of writing beyond `end`, and adds no NUL.
template <class T>
bool put(char*& at, char* end, T value) {
    auto [last, error] = std::to_chars(at, end, value);
    if (error != std::errc()) return false;
    at = last;
    return true;
}

}  // namespace

int formatPlain(char* out, size_t room, const char* format, va_list args) {
    char* at = out;
    char* const end = out + room;
    for (const char* f = format;; ++f) {
        // The text up to the next conversion, in one piece.
        const char* percent = std::strchr(f, '%');
        // For "%d of %s" with 3 and "ab" the runs are 0, 4 and 0 long, and the result is "3 of
        // ab", length 7.
        const size_t run = percent ? static_cast<size_t>(percent - f) : std::strlen(f);
        if (run > static_cast<size_t>(end - at)) return -1;
        std::memcpy(at, f, run);
        at += run;
        if (!percent) break;
        f = percent + 1;
        Width width = Width::Int;
        if (*f == 'l') {
            ++f;
            width = Width::Long;
            if (*f == 'l') {
                ++f;
                width = Width::LongLong;
            }
        } else if (*f == 'z') {
            ++f;
            width = Width::Size;
        }
        bool ok = true;
        switch (*f) {
            case '%':
                if (width != Width::Int || at == end) return -1;
                *at++ = '%';
                break;
            case 'd':
            case 'i':
                switch (width) {
                    case Width::Int:
                        ok = put(at, end, va_arg(args, int));
                        break;
                    case Width::Long:
                        ok = put(at, end, va_arg(args, long));
                        break;
                    case Width::LongLong:
                        ok = put(at, end, va_arg(args, long long));
                        break;
                    case Width::Size:
                        // %zd takes the signed type of size_t's width.
                        ok = put(at, end, va_arg(args, long));
                        break;
                }
                break;
            case 'u':
                switch (width) {
                    case Width::Int:
                        ok = put(at, end, va_arg(args, unsigned));
                        break;
                    case Width::Long:
                        ok = put(at, end, va_arg(args, unsigned long));
                        break;
                    case Width::LongLong:
                        ok = put(at, end, va_arg(args, unsigned long long));
                        break;
                    case Width::Size:
                        ok = put(at, end, va_arg(args, size_t));
                        break;
                }
                break;
            case 'c':
                // A char arrives as an int through variable arguments; %lc would be a wide
                // character, which is left to vsnprintf.
                if (width != Width::Int || at == end) return -1;
                *at++ = static_cast<char>(static_cast<unsigned char>(va_arg(args, int)));
                break;
            case 's': {
                if (width != Width::Int) return -1;
                const char* s = va_arg(args, const char*);
                if (!s) return -1;
                const size_t n = std::strlen(s);
                if (n > static_cast<size_t>(end - at)) return -1;
                std::memcpy(at, s, n);
                at += n;
                break;
            }
            // A lone % at the end of the format lands here on the closing NUL, so the loop's ++f
            // never steps past it.
            default:
                return -1;
        }
        if (!ok) return -1;
    }
    // This can equal room, as text that fills the buffer exactly is accepted; log() then takes its
    // large string.
    return static_cast<int>(at - out);
}

}  // namespace engine
