#pragma once
// Shared by the fuzz targets: the engine quiet and set up once, inputs as text.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Log lines are the expected answer to bad input; printing them would only slow the run.
void silenceLog();

// A headless director with a running scene, once per process (for targets that make nodes).
void setUpEngineOnce();

inline std::string text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz
