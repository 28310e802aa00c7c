#pragma once
// A real PNG damaged the way a broken download or disk leaves it, with each chunk's CRC fixed
// up after the change so the damage is not caught by the checksum alone.

#include <cstdint>
#include <vector>

namespace brisk_testing {

// The first IDAT chunk claims `length` bytes (the data stays as it was).
std::vector<uint8_t> withImageDataLength(std::vector<uint8_t> png, uint32_t length);

// `count` bits of the image data flipped, at places picked from `seed`.
std::vector<uint8_t> withImageDataBitsFlipped(std::vector<uint8_t> png, uint32_t seed, int count);

// The header claims `width` pixels a row.
std::vector<uint8_t> withHeaderWidth(std::vector<uint8_t> png, uint32_t width);

}  // namespace brisk_testing
