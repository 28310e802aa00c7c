/*
 * Holds the service's base URL and builds request URLs from it, with the device identity as the
 * last query parameter.
 */
#include "services/web_service.h"

#include "services/device_identity.h"

#ifndef BRISK_SERVICE_URL
#define BRISK_SERVICE_URL "http://127.0.0.1:8080"
#endif

namespace services {
namespace {

std::string withoutTrailingSlash(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

// The build default and the setter both strip trailing slashes, so a path starting with a slash
// joins without doubling it.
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
    // Every request names the device; the service refuses coupon requests that do not.
    char separator = path.find('?') == std::string::npos ? '?' : '&';
    // "/a" gets "?device=" and "/a?b=1" gets "&device="; the identity is all hex digits and needs
    // no escaping.
    return baseUrl() + path + separator + "device=" + deviceIdentity();
}

}  // namespace services
