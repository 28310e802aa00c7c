/*
 * Formats each log line and passes it, under one lock, to the first that applies: the sink set by
 * setLogSink, the block in log_block, or standard error. log() leaves space for the prefix ahead
 * of the text while it formats, outside the lock, and fills that space only when no sink takes the
 * line; a sink gets the bare text.
 */
#include "engine/base/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "log_block.h"
#include "log_format.h"

namespace engine {
namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

}  // namespace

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

void log(LogPriority priority, const char* tag, const char* format, ...) {
    if (!tag) tag = "";
    // "D/Tag: text\n", written in one piece. Most lines fit on the stack: formatted once, in
    // place behind their prefix, neither measured first nor copied.
    char small[512];
    const size_t tagLength = std::strlen(tag);
    // Four more for the letter, slash, colon and space: the tag "Audio" gives 9, so its text
    // starts at byte 9.
    const size_t head = tagLength + 4;
    std::string large;
    const char* text = nullptr;
    size_t length = 0;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int n = -1;
    if (head + 1 < sizeof small) {
        const size_t room = sizeof small - head - 1;  // one left for the newline
        // formatPlain may read some arguments before it gives up, so it gets a copy and args stays
        // whole for vsnprintf.
        va_list plain;
        va_copy(plain, args);
        n = formatPlain(small + head, room, format, plain);
        va_end(plain);
        if (n < 0) n = std::vsnprintf(small + head, room, format, args);
        // vsnprintf returns the full length even when it cuts the text: with head 9 the room is
        // 502, so 501 characters fit and 502 go to the large string.
        if (n >= 0 && static_cast<size_t>(n) < room) {
            text = small + head;
            length = static_cast<size_t>(n);
        }
    } else {
        n = std::vsnprintf(nullptr, 0, format, args);
    }
    if (!text) {
        large.assign(head, ' ');
        // A format error leaves n negative, and the line then has its prefix and no text.
        if (n > 0) {
            large.resize(head + static_cast<size_t>(n) + 1);
            std::vsnprintf(large.data() + head, static_cast<size_t>(n) + 1, format, again);
            large.resize(head + static_cast<size_t>(n));
            length = static_cast<size_t>(n);
        }
        large.push_back('\n');
        text = large.data() + head;
    }
    va_end(again);
    va_end(args);

    // Held while the sink runs; the mutex is not recursive, so a sink must not log.
    std::lock_guard<std::mutex> lock(sinkMutex());
    if (currentSink()) {
        currentSink()(priority, tag, std::string(text, length));
        return;
    }
    char* line = const_cast<char*>(text) - head;
    line[0] = priorityLetter(priority);
    line[1] = '/';
    std::memcpy(line + 2, tag, tagLength);
    line[head - 2] = ':';
    line[head - 1] = ' ';
    line[head + length] = '\n';
    if (log_block::enabled()) {
        log_block::append(line, head + length + 1);
    } else {
        std::fwrite(line, 1, head + length + 1, stderr);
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
