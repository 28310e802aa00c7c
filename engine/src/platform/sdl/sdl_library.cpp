/*
 * Opens SDL2 at run time and fills one table of its functions, shared by the whole process.
 */
#include "sdl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace engine {

const SdlLibrary* sdlLibrary(std::string* error) {
    static SdlLibrary library;
    static std::string failure;
    static bool ok = false;
    static std::once_flag once;
    // One attempt for the process: threads arriving meanwhile wait for it, and a failure is kept
    // too, so later calls get null and the same reason without trying again.
    std::call_once(once, [] {
        // The soname the build compiled against; global, as if linked, and never closed.
        if (!dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_GLOBAL)) {
            const char* why = dlerror();
            failure = why ? why : "libSDL2-2.0.so.0 does not open";
            return;
        }
#define BRISK_SDL_LOAD(name)                                                                    \
    library.name = reinterpret_cast<decltype(library.name)>(dlsym(RTLD_DEFAULT, "SDL_" #name)); \
    if (!library.name) {                                                                        \
        failure = "libSDL2-2.0.so.0 has no SDL_" #name;                                         \
        return;                                                                                 \
    }
        BRISK_SDL_FUNCTIONS(BRISK_SDL_LOAD)
#undef BRISK_SDL_LOAD
        ok = true;
    });
    // Written on failure only; a caller that does not want the reason may pass null.
    if (!ok && error) *error = failure;
    return ok ? &library : nullptr;
}

}  // namespace engine
