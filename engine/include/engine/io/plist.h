#pragma once
// XML property lists: dict, array, string, integer, real, true, false; <date> and <data> are
// read as strings. Malformed input gives std::nullopt and one log line "file:line: what".

#include <optional>
#include <string>

#include "engine/base/value.h"

namespace engine {

// Reads a plist found through FileUtils (a name through the search paths, or an absolute path).
std::optional<Value> parsePlistFile(const std::string& nameOrPath, std::string* error = nullptr);

// Parses plist text; sourceName names it in error messages.
std::optional<Value> parsePlistString(const std::string& text, const std::string& sourceName,
                                      std::string* error = nullptr);

// Writes an XML plist (version 1.0, tab-indented). Null values, which plists cannot hold, are
// written as empty strings.
std::string writePlist(const Value& root);

}  // namespace engine
