#pragma once
// The one log of the engine and the game: a tag, a priority and a printf-style format, written
// as given. Tests can install a sink to see what was logged.

#include <functional>
#include <string>

namespace engine {

enum class LogPriority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };

void log(LogPriority priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Receives every line after formatting. Passing an empty function restores the default sink
// (standard error).
using LogSink = std::function<void(LogPriority, const std::string& tag, const std::string& line)>;
void setLogSink(LogSink sink);

}  // namespace engine

#define ELOGD(tag, ...) ::engine::log(::engine::LogPriority::Debug, tag, __VA_ARGS__)
#define ELOGI(tag, ...) ::engine::log(::engine::LogPriority::Info, tag, __VA_ARGS__)
#define ELOGW(tag, ...) ::engine::log(::engine::LogPriority::Warn, tag, __VA_ARGS__)
#define ELOGE(tag, ...) ::engine::log(::engine::LogPriority::Error, tag, __VA_ARGS__)
