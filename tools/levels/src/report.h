#pragma once
// Collects what a check found wrong: errors make a level tree invalid, warnings only say that
// something could not be proven (for instance a tutorial step that depends on random refills).

#include <string>
#include <vector>

namespace levels {

class Report {
public:
    void error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void warn(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const std::vector<std::string>& errors() const { return errors_; }
    const std::vector<std::string>& warnings() const { return warnings_; }
    bool ok() const { return errors_.empty(); }
    // True when some error contains `text`; tests use it to check which fault was found.
    bool hasError(const std::string& text) const;

private:
    std::vector<std::string> errors_;
    std::vector<std::string> warnings_;
};

}  // namespace levels
