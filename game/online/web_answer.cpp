/*
 * Sorts HTTP replies into answers and failures, and turns their text and times into numbers.
 * isServiceAnswer and whyNotServiceAnswer make the same three tests, so a change to one must be
 * made in the other. readLikeAtoi gives 0 both for "0" and for text without digits;
 * startsWithNumber tells these apart.
 */
#include "online/web_answer.h"

#include <ctime>
#include <limits>

namespace online {

bool isServiceAnswer(const engine::HttpResponse& response) {
    return response.succeeded && response.status == 200 && response.body.size() <= kMaxAnswerBytes;
}

std::string whyNotServiceAnswer(const engine::HttpResponse& response) {
    if (!response.succeeded) return response.error;
    if (response.status != 200) return "HTTP " + std::to_string(response.status);
    if (response.body.size() > kMaxAnswerBytes) return "answer too long";
    return {};
}

int64_t readLikeAtoi(std::string_view text) {
    size_t i = 0;
    auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    while (i < text.size() && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        int digit = text[i] - '0';
        // Tested before multiplying, so value never overflows. With value 922337203685477580, a 7
        // still fits and gives kMax, while an 8 lowers the limit to ...579 and stops here.
        if (value > (kMax - digit) / 10)
            return negative ? std::numeric_limits<int64_t>::min() : kMax;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

bool startsWithNumber(std::string_view text) {
    size_t i = text.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string_view::npos) return false;
    // A sign alone moves i to the end of the text, which the size check below turns into false.
    if (text[i] == '+' || text[i] == '-') ++i;
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

LocalDay localDayOf(int64_t t) {
    // A moment whose year has no day key in an int (past the year 100000 or so) is taken as the
    // epoch's, like any other number that is no time.
    constexpr int64_t kYearsOfSeconds = int64_t{100'000} * 366 * 86'400;
    if (t > kYearsOfSeconds || t < -kYearsOfSeconds) t = 0;
    std::time_t moment = static_cast<std::time_t>(t);
    std::tm local{};
    LocalDay day;
    // On failure the day keeps its defaults, 1 January 1970, whose key is 700001.
    if (!localtime_r(&moment, &local)) return day;
    day.yearsSince1900 = local.tm_year;
    day.month = local.tm_mon;
    day.day = local.tm_mday;
    return day;
}

}  // namespace online
