#pragma once
// The service's log lines: key=value fields (logfmt), which journald, grep and log shippers all
// read, one line per request:
//   request method=GET path=/coupon.php action=use_coupon status=200
// On standard error a line starts with the program's name; when standard error is the journal
// (systemd sets JOURNAL_STREAM), with its syslog priority instead ("<6>request ..."), so that
// `journalctl -p err` finds the failures.

#include <string>

namespace service {

// Syslog priorities.
enum class LogPriority { Error = 3, Warning = 4, Info = 6 };

// `value` as a field value: bare when it is plain, else quoted with " and \ escaped.
std::string logValue(const std::string& value);

// The line of one answered request; `action` empty when there is none.
std::string requestLogLine(const std::string& method, const std::string& path,
                           const std::string& action, int status);

// What a request's answer is worth in the log: failures of the service are errors.
LogPriority requestLogPriority(int status);

// The line as written to standard error; `journal` when standard error is the journal.
std::string stderrLogLine(const std::string& line, LogPriority priority, bool journal);

// Whether standard error is the journal's stream (JOURNAL_STREAM names its device and inode).
bool stderrIsJournal();

}  // namespace service
