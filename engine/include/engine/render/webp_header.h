#pragma once
// The size of a WebP picture from its header (lossy VP8, lossless VP8L and the extended VP8X
// form). The engine does not decode WebP itself: the browser build packs its pictures as WebP
// and the browser decodes them (platform/web), so only the size is read here.

#include <cstddef>
#include <cstdint>

#include "engine/render/png_decoder.h"

namespace engine {

// True when the bytes start a WebP file; says nothing of whether the rest is sound.
bool looksLikeWebp(const uint8_t* data, size_t size);

// Reads the size; false when the bytes are not a WebP picture of a sane size.
bool readWebpHeader(const uint8_t* data, size_t size, PngHeader& header);

}  // namespace engine
