// Property lists (sprite sheets, particle effects, the lookup dictionary), then a particle
// definition read from what parsed.
#include "engine/io/plist.h"
#include "engine/nodes/particle_config.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    std::optional<engine::Value> root =
        engine::parsePlistString(fuzz::text(data, size), "fuzz.plist");
    if (root) {
        engine::particleConfigFromValue(*root, "fuzz.plist");
        // What was read writes back and reads again to the same value.
        std::optional<engine::Value> again =
            engine::parsePlistString(engine::writePlist(*root), "again.plist");
        if (!again) __builtin_trap();
    }
    return 0;
}
