// The web service's answers (check-in time, coupon coins) as the game reads them: numbers as the
// C library's strtoll reads them, saturated, and nothing longer than an answer accepted.
#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cstdlib>

#include "fuzz_support.h"
#include "online/web_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    engine::HttpResponse response;
    response.succeeded = in.ConsumeBool();
    response.status = in.ConsumeIntegralInRange<long>(0, 600);
    response.body = in.ConsumeRemainingBytesAsString();
    bool answer = online::isServiceAnswer(response);
    if (answer && (response.status != 200 || response.body.size() > online::kMaxAnswerBytes))
        __builtin_trap();
    int64_t got = online::readLikeAtoi(response.body);
    errno = 0;
    long long expected = std::strtoll(response.body.c_str(), nullptr, 10);
    // strtoll also takes the text after a NUL as ended; both stop at the first non-digit.
    if (got != expected) __builtin_trap();
    online::LocalDay day = online::localDayOf(got);
    if (day.month < 0 || day.month > 11 || day.day < 1 || day.day > 31) __builtin_trap();
    return 0;
}
