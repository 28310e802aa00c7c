/*
 * Copies a file's stream buffer into one string, in binary mode so line ends stay unchanged.
 */
#include "file_text.h"

#include <fstream>
#include <sstream>

namespace levels {

std::optional<std::string> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace levels
