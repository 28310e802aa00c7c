#pragma once
// A file's whole text, as the validator and the content rules read the catalogue and the maps.

#include <optional>
#include <string>

namespace levels {

// The file's bytes; none when it cannot be opened.
std::optional<std::string> readWhole(const std::string& path);

}  // namespace levels
