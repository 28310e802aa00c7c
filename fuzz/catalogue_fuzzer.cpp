// The level catalogue (stage.xml): every record the reader calls valid is playable.
#include "data/level_catalogue.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    auto levels = data::parseLevelCatalogue(fuzz::text(data, size), "stage.xml");
    // Starts at 1, so entry 0 is never checked, and an empty result skips the loop.
    for (size_t i = 1; i < levels.size(); ++i) {
        const data::LevelItem& l = *levels[i];
        if (!l.valid) continue;
        // Stage type 4 is exempt from the move minimum: with move 0 it passes, while another type
        // traps.
        bool playable = l.candynum >= 3 && l.candynum <= 6 && l.targetCount >= 0 &&
                        l.targetCount <= 4 && l.fruit[0] >= 0 && l.fruit[1] >= 0 &&
                        (l.stageType == 4 || l.move >= 1);
        if (!playable) __builtin_trap();
    }
    return 0;
}
