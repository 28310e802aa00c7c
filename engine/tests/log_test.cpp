// The log's default sink on standard error, written at once or in blocks: what a reader of the
// stream sees, and that a process that dies still shows the lines it logged before.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/log.h"

namespace {

using engine::flushLog;
using engine::setLogBuffered;

// Standard error sent to a file while it lives; text() reads what has reached the file.
class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        path_ = ::testing::TempDir() + "log_test_stderr_" + std::to_string(::getpid());
        FILE* f = std::fopen(path_.c_str(), "w");
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(::fileno(f), STDERR_FILENO);
        std::fclose(f);
    }
    ~StderrCapture() {
        setLogBuffered(false);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        std::remove(path_.c_str());
    }
    std::string text() const {
        std::ifstream in(path_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string path_;
    int saved_ = -1;
};

TEST(Log, DefaultSinkWritesEachLineAtOnce) {
    StderrCapture err;
    ELOGD("GameScene", "processClick x: %d, y: %d", 4, 4);
    ELOGW("", "%s", std::string(600, 'w').c_str());  // longer than the formatting buffer
    EXPECT_EQ(err.text(),
              "D/GameScene: processClick x: 4, y: 4\nW/: " + std::string(600, 'w') + "\n");
}

// The usual lines are formatted without printf, the rest by vsnprintf: both read as printf's.
TEST(Log, LinesReadAsPrintfWritesThem) {
    std::vector<std::string> got, want;
    engine::setLogSink([&](engine::LogPriority, const std::string&, const std::string& line) {
        got.push_back(line);
    });
    struct Restore {
        ~Restore() { engine::setLogSink(nullptr); }
    } restore;
    char expected[2048];
#define SAME_AS_PRINTF(...)                                        \
    do {                                                           \
        std::snprintf(expected, sizeof expected, __VA_ARGS__);     \
        want.push_back(expected);                                  \
        engine::log(engine::LogPriority::Debug, "t", __VA_ARGS__); \
    } while (0)
    SAME_AS_PRINTF("findSolution x: %d, y: %i, %u%% %d", INT_MIN, INT_MAX, UINT_MAX, 0);
    SAME_AS_PRINTF("%ld %lld %lu %llu %zu %zd|", LONG_MIN, LLONG_MIN, ULONG_MAX, ULLONG_MAX,
                   SIZE_MAX, static_cast<ssize_t>(-5));
    SAME_AS_PRINTF("%c%c %s|%s", 'a', '\xe9', "text", "");
    const char* volatile none = nullptr;
    SAME_AS_PRINTF("%s", static_cast<const char*>(none));
    SAME_AS_PRINTF("pos: %f, %5d|%-3s|%.1s|%x|%hd|%+d", 213.333344, 7, "a", "bc", 255, 70000, 3);
    // Around the end of the stack buffer (506 characters behind the tag "t").
    for (size_t n : {499u, 500u, 501u, 505u, 506u, 507u, 600u}) {
        const std::string fill(n, 'z');
        SAME_AS_PRINTF("%s%d", fill.c_str(), 12345);
        SAME_AS_PRINTF("%s", fill.c_str());
    }
#undef SAME_AS_PRINTF
    EXPECT_EQ(got, want);
}

TEST(Log, BufferedLinesWaitForAFlushInOrder) {
    StderrCapture err;
    setLogBuffered(true);
    ELOGD("GameScene", "onSwapEnd");
    EXPECT_EQ(err.text(), "");
    ELOGI("Analytics", "%s", "{\"call\":\"startSession\"}");
    flushLog();
    EXPECT_EQ(err.text(), "D/GameScene: onSwapEnd\nI/Analytics: {\"call\":\"startSession\"}\n");
    // Turning buffering off writes what is held.
    ELOGE("store", "late");
    setLogBuffered(false);
    EXPECT_EQ(err.text(),
              "D/GameScene: onSwapEnd\nI/Analytics: {\"call\":\"startSession\"}\nE/store: late\n");
}

TEST(Log, AFullBlockIsWrittenWithoutAFlush) {
    StderrCapture err;
    setLogBuffered(true);
    const std::string text(1000, 'x');
    std::string expected;
    for (int i = 0; i < 200; ++i) {  // about 200 KB: three full blocks at least
        ELOGD("t", "%d %s", i, text.c_str());
        expected += "D/t: " + std::to_string(i) + " " + text + "\n";
    }
    std::string early = err.text();
    EXPECT_GT(early.size(), 64u * 1024);
    EXPECT_EQ(early, expected.substr(0, early.size())) << "whole lines, in order";
    // One line longer than a block goes out whole, after what was held.
    const std::string huge(100 * 1024, 'h');
    ELOGD("t", "%s", huge.c_str());
    expected += "D/t: " + huge + "\n";
    flushLog();
    EXPECT_EQ(err.text(), expected);
}

// How a buffered process ends, and the text its standard error must show by then.
struct Ending {
    const char* name;
    void (*end)();
    friend void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }
};

void endByExit() {
    std::exit(0);
}
void endByAbort() {
    std::abort();
}
void endByTerm() {
    ::raise(SIGTERM);
}
void endByFault() {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

// The lines logged before the end, then the end itself.
void logThenEnd(void (*end)()) {
    setLogBuffered(true);
    ELOGD("GameScene", "swapCandy candy: x,y: %d,%d", 5, 4);
    ELOGD("GameScene", "onSwapEnd");
    end();
}

class LogEnding : public ::testing::TestWithParam<Ending> {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(LogEnding, ShowsTheLinesHeldBeforeIt) {
    const Ending& e = GetParam();
    const char* lines = "D/GameScene: swapCandy candy: x,y: 5,4\nD/GameScene: onSwapEnd\n";
    if (e.end == endByExit) {
        EXPECT_EXIT(logThenEnd(e.end), ::testing::ExitedWithCode(0), lines);
    } else {
        // Died of the signal, or of a sanitizer's report of it, after the lines.
        EXPECT_DEATH(logThenEnd(e.end), lines);
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, LogEnding,
                         ::testing::Values(Ending{"exit", endByExit}, Ending{"abort", endByAbort},
                                           Ending{"term", endByTerm}, Ending{"fault", endByFault}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LogEndingCause, TermIsStillTheCauseOfDeath) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(logThenEnd(endByTerm), ::testing::KilledBySignal(SIGTERM), "onSwapEnd");
    EXPECT_EXIT(logThenEnd(endByAbort), ::testing::KilledBySignal(SIGABRT), "onSwapEnd");
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer presets build with AddressSanitizer and UndefinedBehaviorSanitizer together; the
// log comes before the report, as the program logged it before the fault.
void overflowHeap() {
    int* p = new int[2];
    volatile int i = 2;
    p[i] = 1;
    delete[] p;
}
void overflowInt() {
    volatile int big = INT_MAX;
    big = big + 1;
}

TEST(LogEndingCause, SanitizerReportsComeAfterTheLines) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(logThenEnd(overflowHeap),
                 "onSwapEnd\n.*ERROR: AddressSanitizer: heap-buffer-overflow");
    EXPECT_DEATH(logThenEnd(overflowInt), "onSwapEnd\n.*runtime error: signed integer overflow");
}
#endif

}  // namespace
