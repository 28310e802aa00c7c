// UI files: every element, attribute and timeline the loader reads.
#include "engine/ui/ui_loader.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpEngineOnce();
    static engine::ui::ClassRegistry registry;
    engine::ui::UIDocument doc =
        engine::ui::UILoader(registry).loadString(fuzz::text(data, size), "fuzz.ui");
    return 0;
}
