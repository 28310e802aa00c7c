#pragma once
// What a check of a level's files found wrong: errors make a map (or a level tree) unusable,
// warnings only say that something could not be proven (for instance a tutorial step that depends
// on random refills). Each entry is one line naming the file, and the layer and cell where known.
#include <string>
#include <vector>

namespace board {

class MapReport {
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

}  // namespace board
