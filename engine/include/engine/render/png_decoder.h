#pragma once
// PNG pictures to RGBA pixels (straight alpha, rows from the top). The pictures the game ships
// (8-bit grey, grey-alpha, RGB and RGBA, not interlaced) are inflated with libdeflate and
// unfiltered here, several times faster than the general decoder; any other PNG, and every PNG
// in a build without libdeflate (the browser's), goes through stb_image.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct PngHeader {
    int width = 0, height = 0;
};

// Reads the size from the header; false when the bytes do not start a PNG of a sane size.
bool readPngHeader(const uint8_t* data, size_t size, PngHeader& header);

// Decodes into `rgba` (width * height * 4 bytes, replaced). Returns an error message, empty on
// success; on failure `rgba` is left empty.
std::string decodePng(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba);

// Each path alone (tests compare the two). The fast one is false when it does not take the
// picture, finds its data damaged, or the build has no libdeflate.
bool decodePngFast(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba);
std::string decodePngGeneral(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba);

}  // namespace engine
