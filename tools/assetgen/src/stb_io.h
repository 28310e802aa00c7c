// The one place the stb implementations are compiled (stb_io.cpp); everything else goes through
// here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

bool writePngBytes(const std::string& path, int w, int h, int comp, const uint8_t* data);
std::vector<uint8_t> readPngBytes(const std::string& path, int* w, int* h);  // RGBA

}  // namespace assetgen
