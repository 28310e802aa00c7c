// The strings files (share/local/Localized_*, UTF-8 or UTF-16): any bytes give a table.
#include "base/localized_string.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    base::parseStringsFile(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
