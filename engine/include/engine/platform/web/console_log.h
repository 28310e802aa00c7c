#pragma once
// Sends every log line to the page at its level: Module.briskLogLine(level, line) when the page
// has one (web/index.html keeps the lines and writes them to the console), else the console
// itself: verbose and debug to console.log, info to console.info, warnings to console.warn,
// errors to console.error. Lines keep their "P/Tag: text" form.

namespace engine {

void routeLogToConsole();

}  // namespace engine
