#pragma once
// Reading the game web service's answers. A body is untrusted text: only a complete exchange
// with status 200 and a short body is an answer at all, numbers are read like the C library's
// atoi but without its undefined overflow, and nothing here ever throws.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/io/http_client.h"

namespace online {

// The longest body the service's answers have (a time, a code or a number of coins); anything
// longer is not its answer.
inline constexpr size_t kMaxAnswerBytes = 64;

// The exchange completed with HTTP status 200 and a body of at most kMaxAnswerBytes.
bool isServiceAnswer(const engine::HttpResponse& response);

// Why a completed exchange is not a service answer, for the log: "HTTP 502" for another status
// (whatever its body), "answer too long" for a 200 with a long body, "" when it is an answer.
std::string whyNotServiceAnswer(const engine::HttpResponse& response);

// Like atoi: leading white space, an optional sign, then decimal digits up to the first other
// character; no digits read as 0. Values past the range of int64_t stop at its bounds.
int64_t readLikeAtoi(std::string_view text);

// The text starts with a number as readLikeAtoi reads it (at least one digit after the white
// space and the sign). An answer without one did not come from the service (a captive portal's
// page, a proxy's error text): it confirms nothing and is taken as a failed exchange.
bool startsWithNumber(std::string_view text);

// The fields of a moment in the device's local calendar that a day key is made of.
struct LocalDay {
    int yearsSince1900 = 70;
    int month = 0;  // 0 to 11
    int day = 1;    // of the month, 1 to 31
    // yearsSince1900 * 10000 + month * 100 + day: 5 March 2014 gives 1140205.
    int key() const { return yearsSince1900 * 10000 + month * 100 + day; }
};

// The local calendar day of `t` seconds since the epoch.
LocalDay localDayOf(int64_t t);

}  // namespace online
