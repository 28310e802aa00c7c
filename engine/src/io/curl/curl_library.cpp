#include "curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace engine {

const CurlLibrary* curlLibrary(std::string* error) {
    static CurlLibrary library;
    static std::string failure;
    static bool ok = false;
    static std::once_flag once;
    std::call_once(once, [] {
        // The soname the desktop build compiled against; never closed.
        void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            failure = why ? why : "libcurl.so.4 does not open";
            return;
        }
#define BRISK_CURL_LOAD(name)                                                              \
    library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, "curl_" #name)); \
    if (!library.name) {                                                                   \
        failure = "libcurl.so.4 has no curl_" #name;                                       \
        return;                                                                            \
    }
        BRISK_CURL_FUNCTIONS(BRISK_CURL_LOAD)
#undef BRISK_CURL_LOAD
        // Process-wide and never undone: curl_global_cleanup at exit would race other static
        // destructors, and the OS reclaims everything anyway.
        CURLcode rc = library.global_init(CURL_GLOBAL_DEFAULT);
        if (rc != CURLE_OK) {
            failure = std::string("curl_global_init: ") + library.easy_strerror(rc);
            return;
        }
        ok = true;
    });
    if (!ok && error) *error = failure;
    return ok ? &library : nullptr;
}

}  // namespace engine
