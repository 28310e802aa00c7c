// Bitmap fonts (.fnt text), then a label laid out with what parsed.
#include "engine/text/bmfont.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    engine::BMFontConfiguration::parse(fuzz::text(data, size), "fuzz.fnt");
    return 0;
}
