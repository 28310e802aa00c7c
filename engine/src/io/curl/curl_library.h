#pragma once
// libcurl, opened by the HTTP worker rather than at process start: the library and the ~30 shared
// objects under it (OpenSSL, Kerberos, LDAP, SSH, HTTP/2...) cost about 7 ms of CPU before a
// desktop window's first frame when the process links them.

#include <curl/curl.h>

#include <string>

namespace engine {

// One function a line: the formatter cannot settle on a layout for these lists.
// clang-format off
#define BRISK_CURL_FUNCTIONS(X) \
    X(global_init) \
    X(easy_init) \
    X(easy_cleanup) \
    X(easy_reset) \
    X(easy_setopt) \
    X(easy_perform) \
    X(easy_getinfo) \
    X(easy_strerror) \
    X(slist_append) \
    X(slist_free_all)
// clang-format on

// The curl_ functions the backend calls, by their names without the prefix.
struct CurlLibrary {
#define BRISK_CURL_FIELD(name) decltype(&::curl_##name) name = nullptr;
    BRISK_CURL_FUNCTIONS(BRISK_CURL_FIELD)
#undef BRISK_CURL_FIELD
};

// The library, opened and initialised on the first call and kept for the process's life; null,
// with the reason in *error, when it or one of its functions is missing.
const CurlLibrary* curlLibrary(std::string* error);

}  // namespace engine
