// The headless runner's script lines: a whole run of the game (title screen, levels, the
// profile) per input, from a fresh temporary profile.
#include <cstdlib>
#include <sstream>

#include "fuzz_support.h"
#include "headless/script_runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    headless::ScriptOptions options;
    if (const char* assets = std::getenv("BRISK_ASSETS")) options.assetRoot = assets;
    std::istringstream script(fuzz::text(data, size));
    std::ostringstream out, err;
    headless::runScript(script, out, err, options);
    return 0;
}
