#pragma once
// PNG files made on the fly for tests of the picture code: the bytes of a PNG from pixels.

#include <cstdint>
#include <vector>

namespace brisk_testing {

// The PNG of a w x h picture of comp channels (1 grey, 2 grey + alpha, 3 RGB, 4 RGBA), rows
// from the top, px holding w * h * comp bytes.
std::vector<uint8_t> encodePng(int w, int h, int comp, const std::vector<uint8_t>& px);

}  // namespace brisk_testing
