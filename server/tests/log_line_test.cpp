// Request log lines as log tools split them: key=value fields, odd values quoted, and the
// journal's priority prefix only when standard error is the journal.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "log_line.h"

namespace service::testing {
namespace {

TEST(LogLineTest, RequestLinesAreKeyValueFields) {
    EXPECT_EQ(requestLogLine("GET", "/coupon.php", "use_coupon", 200),
              "request method=GET path=/coupon.php action=use_coupon status=200");
    EXPECT_EQ(requestLogLine("GET", "/checkin.php", "", 503),
              "request method=GET path=/checkin.php status=503");
    // A client's path can hold anything: it stays one field.
    EXPECT_EQ(requestLogLine("GET", "/a b=\"c\\", "", 404),
              "request method=GET path=\"/a b=\\\"c\\\\\" status=404");
    EXPECT_EQ(logValue(""), "\"\"");
}

TEST(LogLineTest, PriorityForTheJournalNameForATerminal) {
    EXPECT_EQ(requestLogPriority(200), LogPriority::Info);
    EXPECT_EQ(requestLogPriority(404), LogPriority::Info);
    EXPECT_EQ(requestLogPriority(503), LogPriority::Error);
    EXPECT_EQ(stderrLogLine("request status=503", LogPriority::Error, true),
              "<3>request status=503");
    EXPECT_EQ(stderrLogLine("request status=200", LogPriority::Info, false),
              "brisk-service: request status=200");
}

TEST(LogLineTest, JournalStreamMustBeStandardErrorItself) {
    struct stat st {};
    ASSERT_EQ(fstat(STDERR_FILENO, &st), 0);
    std::string self = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    ::setenv("JOURNAL_STREAM", self.c_str(), 1);
    EXPECT_TRUE(stderrIsJournal());
    ::setenv("JOURNAL_STREAM", "1:2", 1);
    EXPECT_FALSE(stderrIsJournal());
    ::setenv("JOURNAL_STREAM", "nonsense", 1);
    EXPECT_FALSE(stderrIsJournal());
    ::unsetenv("JOURNAL_STREAM");
    EXPECT_FALSE(stderrIsJournal());
}

}  // namespace
}  // namespace service::testing
