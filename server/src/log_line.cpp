/*
 * Turns an answered request into one line of key=value text and gives that line the prefix
 * standard error needs. The functions keep no state between calls.
 */
#include "log_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace service {

std::string logValue(const std::string& value) {
    // An empty value is not plain: it is written as "" so that the field still has a visible
    // value.
    bool plain = !value.empty();
    for (char c : value) {
        if (c == ' ' || c == '"' || c == '=' || c == '\\') plain = false;
    }
    if (plain) return value;
    std::string out = "\"";
    for (char c : value) {
        // For example, a "b" is written as "a \"b\"".
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string requestLogLine(const std::string& method, const std::string& path,
                           const std::string& action, int status) {
    std::string line = "request method=" + logValue(method) + " path=" + logValue(path);
    if (!action.empty()) line += " action=" + logValue(action);
    return line + " status=" + std::to_string(status);
}

LogPriority requestLogPriority(int status) {
    return status >= 500 ? LogPriority::Error : LogPriority::Info;
}

std::string stderrLogLine(const std::string& line, LogPriority priority, bool journal) {
    if (journal) return "<" + std::to_string(static_cast<int>(priority)) + ">" + line;
    return "brisk-service: " + line;
}

bool stderrIsJournal() {
    const char* stream = std::getenv("JOURNAL_STREAM");
    if (!stream || !*stream) return false;
    unsigned long long device = 0, inode = 0;
    if (std::sscanf(stream, "%llu:%llu", &device, &inode) != 2) return false;
    struct stat st {};
    if (fstat(STDERR_FILENO, &st) != 0) return false;
    // Both numbers must match. Child processes inherit the variable, so it can be set while
    // standard error has been redirected elsewhere.
    return st.st_dev == device && st.st_ino == inode;
}

}  // namespace service
