/*
 * Encodes raw pixels as PNG bytes in memory with stb_image_write, whose implementation is compiled
 * in here as static functions.
 */
#include "png_bytes.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace brisk_testing {

std::vector<uint8_t> encodePng(int w, int h, int comp, const std::vector<uint8_t>& px) {
    std::vector<uint8_t> out;
    // Rows are w * comp bytes apart, without padding: three RGB pixels take 9. If encoding fails,
    // out stays empty.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* o = static_cast<std::vector<uint8_t>*>(ctx);
            o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, w, h, comp, px.data(), w * comp);
    return out;
}

}  // namespace brisk_testing
