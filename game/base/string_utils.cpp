/*
 * Splits text, reads integers and formats a single integer, without changing its inputs.
 */
#include "base/string_utils.h"

#include <climits>
#include <cstdint>

#include "base/integer_format.h"

namespace base {

std::vector<std::string> splitString(std::string_view text, char delimiter) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // "a,,b," gives "a", "" and "b"; the last comma moves start to size(), which ends the loop
    // without an empty piece.
    while (start < text.size()) {
        size_t end = text.find(delimiter, start);
        if (end == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            break;
        }
        pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

int parseIntLikeAtoi(std::string_view text) {
    size_t i = 0;
    // The C locale's white space, as isspace() knows it.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // 64 bits leave room for the one digit that passes the limit before the loop breaks.
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // 2147483648 itself must not count as too large, because negated it is exactly INT_MIN.
        if (value > int64_t(INT_MAX) + 1) break;  // saturated; more digits change nothing
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

// The format must take exactly one int; results are cut at 255 characters.
std::string formatInt(const char* format, int n) {
    char buf[256];
    formatIntegersInto(buf, sizeof buf, format, n);
    return buf;
}

}  // namespace base
