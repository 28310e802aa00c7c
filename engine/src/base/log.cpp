/*
 * Formats a message on the calling thread, then delivers it under one mutex, so lines from
 * different threads do not mix. An installed sink takes the line and ends the matter. Otherwise a
 * prefixed line goes to the held block when buffering is on, or straight to stderr. The same mutex
 * guards sink changes and the block.
 */
#include "engine/base/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "log_block.h"

namespace engine {
namespace {

// A function-local static is built on first use, so logging from another file's static constructor
// finds a working mutex.
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

char priorityLetter(LogPriority p) {
    switch (p) {
        case LogPriority::Verbose:
            return 'V';
        case LogPriority::Debug:
            return 'D';
        case LogPriority::Info:
            return 'I';
        case LogPriority::Warn:
            return 'W';
        case LogPriority::Error:
            return 'E';
    }
    return '?';
}

}  // namespace

void log(LogPriority priority, const char* tag, const char* format, ...) {
    // Most lines fit on the stack: formatted once, not measured first.
    char small[512];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args; a second pass over a long line needs its own copy.
    va_copy(again, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string line;
    // vsnprintf returns the full length without the terminator, so 511 characters fit and 512 take
    // the second pass. A formatting error leaves the line empty, but it is still delivered.
    if (n > 0 && static_cast<size_t>(n) < sizeof small) {
        line.assign(small, static_cast<size_t>(n));
    } else if (n > 0) {
        line.resize(static_cast<size_t>(n));
        std::vsnprintf(line.data(), line.size() + 1, format, again);
    }
    va_end(again);
    if (!tag) tag = "";

    std::lock_guard<std::mutex> lock(sinkMutex());
    if (currentSink()) {
        // Runs with the mutex held, and the mutex is not recursive: a sink must not call log or
        // setLogSink.
        currentSink()(priority, tag, line);
        return;
    }
    // "D/Tag: text\n", written in one piece.
    std::string out;
    out.reserve(line.size() + 32);
    out += priorityLetter(priority);
    out += '/';
    out += tag;
    out += ": ";
    out += line;
    out += '\n';
    if (log_block::enabled()) {
        log_block::append(out.data(), out.size());
    } else {
        std::fwrite(out.data(), 1, out.size(), stderr);
    }
}

void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    currentSink() = std::move(sink);
}

void setLogBuffered(bool buffered) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    log_block::setEnabled(buffered);
}

void flushLog() {
    std::lock_guard<std::mutex> lock(sinkMutex());
    log_block::flush();
}

}  // namespace engine
