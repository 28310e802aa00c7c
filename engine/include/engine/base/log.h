#pragma once
// The one log of the engine and the game: a tag, a priority and a printf-style format, written
// as given. Tests can install a sink to see what was logged.

#include <functional>
#include <string>

namespace engine {

enum class LogPriority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };

// The letter a log line starts with: V, D, I, W or E.
char priorityLetter(LogPriority priority);

void log(LogPriority priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Receives every line after formatting. Passing an empty function restores the default sink
// (standard error).
using LogSink = std::function<void(LogPriority, const std::string& tag, const std::string& line)>;
void setLogSink(LogSink sink);

// The default sink writes each line at once, one write per line. Buffered, lines collect in
// memory and go out together at flushLog(), when the block is full, at the first line a tenth
// of a second after the oldest one held, at exit, and before the process dies of a signal or a
// sanitizer report, so a crash still shows the lines before it. For a program that logs on
// every frame and knows when its output is read (brisk-headless flushes after each script
// line). Turning it off flushes.
void setLogBuffered(bool buffered);
void flushLog();

}  // namespace engine

#define ELOGD(tag, ...) ::engine::log(::engine::LogPriority::Debug, tag, __VA_ARGS__)
#define ELOGI(tag, ...) ::engine::log(::engine::LogPriority::Info, tag, __VA_ARGS__)
#define ELOGW(tag, ...) ::engine::log(::engine::LogPriority::Warn, tag, __VA_ARGS__)
#define ELOGE(tag, ...) ::engine::log(::engine::LogPriority::Error, tag, __VA_ARGS__)
