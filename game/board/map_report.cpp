/*
 * Formats printf-style messages and appends them to the error or warning list in call order.
 */
#include "board/map_report.h"

#include <cstdarg>
#include <cstdio>

namespace board {
namespace {

std::string formatArgs(const char* format, va_list args) {
    // vsnprintf cuts longer messages to 511 characters plus the terminating null, so a long one
    // loses its end instead of overrunning the buffer.
    char buffer[512];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}

}  // namespace

void MapReport::error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    errors_.push_back(formatArgs(format, args));
    va_end(args);
}

void MapReport::warn(const char* format, ...) {
    va_list args;
    va_start(args, format);
    warnings_.push_back(formatArgs(format, args));
    va_end(args);
}

bool MapReport::hasError(const std::string& text) const {
    for (const auto& e : errors_) {
        if (e.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace board
