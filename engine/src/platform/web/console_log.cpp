/*
 * Sends each engine log line to the page's own log hook, or to the browser console when there is
 * none.
 */
#include "engine/platform/web/console_log.h"

#include <emscripten/emscripten.h>

#include <string>

#include "engine/base/log.h"

namespace engine {
namespace {

// clang-format off
EM_JS(void, brisk_console_line, (int level, const char* text), {
    var line = UTF8ToString(text);
    var name = level >= 6 ? "error" : level == 5 ? "warn" : level == 4 ? "info" : "log";
    if (Module.briskLogLine) Module.briskLogLine(name, line);
    else console[name](line);
});
// clang-format on

}  // namespace

void routeLogToConsole() {
    setLogSink([](LogPriority priority, const std::string& tag, const std::string& line) {
        std::string out;
        // The 4 are the letter, slash, colon and space: tag "web" with line "ok" takes 3 + 2 + 4 =
        // 9.
        out.reserve(tag.size() + line.size() + 4);
        out += priorityLetter(priority);
        out += '/';
        out += tag;
        out += ": ";
        out += line;
        // The script copies the text during the call, so the local string may go afterwards.
        brisk_console_line(static_cast<int>(priority), out.c_str());
    });
}

}  // namespace engine
