#include "services/web_service.h"

#ifndef BRISK_SERVICE_URL
#define BRISK_SERVICE_URL "http://127.0.0.1:8080"
#endif

namespace game {
namespace {

std::string withoutTrailingSlash(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

std::string& baseUrl() {
    static std::string url = withoutTrailingSlash(BRISK_SERVICE_URL);
    return url;
}

}  // namespace

const std::string& webServiceBaseUrl() {
    return baseUrl();
}

void setWebServiceBaseUrl(const std::string& url) {
    baseUrl() = withoutTrailingSlash(url);
}

std::string webServiceUrl(const std::string& path) {
    return baseUrl() + path;
}

}  // namespace game
