/*
 * Opens SDL2_mixer at run time and fills one shared table of its functions, so the program starts
 * without the library installed.
 */
#include "mixer_library.h"

#include <dlfcn.h>

#include <mutex>

namespace engine {

const MixerLibrary* mixerLibrary(std::string* error) {
    static MixerLibrary library;
    static std::string failure;
    static bool ok = false;
    static std::once_flag once;
    // Runs once even with several threads calling. A failed attempt counts too: it is not
    // repeated, and later callers get the same message.
    std::call_once(once, [] {
        // The soname the desktop build compiled against; never closed.
        void* handle = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            failure = why ? why : "libSDL2_mixer-2.0.so.0 does not open";
            return;
        }
// The return leaves the whole lambda with ok still false, so a partly filled table is never handed
// out.
#define BRISK_MIXER_LOAD(name)                                                            \
    library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, "Mix_" #name)); \
    if (!library.name) {                                                                  \
        failure = "libSDL2_mixer-2.0.so.0 has no Mix_" #name;                             \
        return;                                                                           \
    }
        BRISK_MIXER_FUNCTIONS(BRISK_MIXER_LOAD)
#undef BRISK_MIXER_LOAD
        ok = true;
    });
    if (!ok && error) *error = failure;
    return ok ? &library : nullptr;
}

}  // namespace engine
