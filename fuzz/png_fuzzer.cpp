// PNG pictures through both decoding paths: the size from the header, then the pixels.
#include <vector>

#include "engine/render/png_decoder.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    engine::PngHeader header;
    bool sized = engine::readPngHeader(data, size, header);
    std::vector<uint8_t> rgba;
    if (engine::decodePngFast(data, size, rgba) &&
        rgba.size() != static_cast<size_t>(header.width) * header.height * 4)
        __builtin_trap();  // a picture that decodes has its header's size
    engine::decodePng(data, size, rgba);
    (void)sized;
    return 0;
}
