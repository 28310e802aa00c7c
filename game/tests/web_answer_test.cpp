// Reading the web service's answers: what counts as an answer, numbers read like atoi, day keys.

#include "online/web_answer.h"

#include <gtest/gtest.h>

#include <limits>

namespace online {
namespace {

TEST(WebAnswerTest, OnlyAShortBodyWithStatus200IsAnAnswer) {
    engine::HttpResponse r;
    r.succeeded = true;
    r.status = 200;
    r.body = "1394020800";
    EXPECT_TRUE(isServiceAnswer(r));
    r.body = std::string(kMaxAnswerBytes, '1');
    EXPECT_TRUE(isServiceAnswer(r));
    r.body += "1";
    EXPECT_FALSE(isServiceAnswer(r));
    r.body = "100";
    for (long status : {0L, 201L, 301L, 404L, 500L, 503L}) {
        r.status = status;
        EXPECT_FALSE(isServiceAnswer(r)) << status;
    }
    r.status = 200;
    r.succeeded = false;
    EXPECT_FALSE(isServiceAnswer(r));
}

// A proxy's error page is longer than any answer: the log says the status, not its length.
TEST(WebAnswerTest, TheReasonNamesTheStatusBeforeTheBodysLength) {
    struct Case {
        bool succeeded;
        long status;
        size_t bodyBytes;
        const char* error;
        std::string why;
    };
    const Case cases[] = {
        {true, 502, 400, "", "HTTP 502"},
        {true, 404, 3, "", "HTTP 404"},
        {true, 200, kMaxAnswerBytes + 1, "", "answer too long"},
        {true, 200, kMaxAnswerBytes, "", ""},
        {false, 0, 0, "timeout", "timeout"},
    };
    for (const Case& c : cases) {
        engine::HttpResponse r;
        r.succeeded = c.succeeded;
        r.status = c.status;
        r.body.assign(c.bodyBytes, '1');
        r.error = c.error;
        EXPECT_EQ(whyNotServiceAnswer(r), c.why) << c.status << " " << c.bodyBytes;
    }
}

TEST(WebAnswerTest, NumbersAreReadLikeAtoiWithoutOverflow) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    const std::pair<const char*, int64_t> cases[] = {
        {"100", 100},
        {"0", 0},
        {"", 0},
        {"abc", 0},
        {"  \t\n42", 42},
        {"+7", 7},
        {"-25", -25},
        {"12abc", 12},
        {"1394020800\r\n", 1394020800},
        {"4102444800", 4102444800},  // past 2038 still reads
        {"- 5", 0},
        {"<html>", 0},
        {"99999999999999999999999", kMax},
        {"-99999999999999999999999", kMin},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(readLikeAtoi(text), value) << text;
}

TEST(WebAnswerTest, OnlyTextStartingWithANumberIsANumber) {
    for (const char* yes : {"0", "1394020800", "  42", "+7", "-25", "12abc", "\n9\r\n"})
        EXPECT_TRUE(startsWithNumber(yes)) << yes;
    for (const char* no : {"", " ", "\r\n", "abc", "<html>", "- 5", "+", "-", "x12"})
        EXPECT_FALSE(startsWithNumber(no)) << no;
}

TEST(WebAnswerTest, DayKeysFollowTheLocalCalendar) {
    // Noon UTC, so that every zone from -11 to +11 hours is still on the same day.
    EXPECT_EQ(localDayOf(1'394'020'800).key(), 1140205);  // 5 March 2014
    LocalDay d = localDayOf(1'394'020'800);
    EXPECT_EQ(d.yearsSince1900, 114);
    EXPECT_EQ(d.month, 2);
    EXPECT_EQ(d.day, 5);
    EXPECT_EQ(localDayOf(1'394'020'800 + 86'400).key(), 1140206);
    EXPECT_EQ(localDayOf(1'393'675'200).key(), 1140201);           // 1 March 2014
    EXPECT_EQ(localDayOf(1'393'675'200 - 86'400).key(), 1140128);  // the day before: 28 February
    // No time at all reads as the epoch's day; so does a moment no calendar can hold.
    EXPECT_EQ(localDayOf(std::numeric_limits<int64_t>::max()).key(), localDayOf(0).key());
}

}  // namespace
}  // namespace online
