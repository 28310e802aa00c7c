#pragma once
// Where the game web service is (check-in, coupon codes, online configuration). A setting of
// the build (CMake BRISK_SERVICE_URL, "http://127.0.0.1:8080" by default, where brisk-service
// serves unless told otherwise); an executable may replace it at start ($BRISK_SERVICE_URL, or
// its --service option).

#include <string>

namespace services {

// The base URL without a trailing slash, e.g. "http://127.0.0.1:8080".
const std::string& webServiceBaseUrl();
// Replaces the base URL; a trailing slash is dropped. Call on the main thread before the first
// request.
void setWebServiceBaseUrl(const std::string& url);
// The base URL followed by `path` (which starts with "/", e.g. "/checkin.php") and this
// install's device identity as the query's last parameter "device".
std::string webServiceUrl(const std::string& path);

// The package id the game names itself by in its requests.
inline constexpr const char* kServiceApp = "org.quorvel.tavo.brisk";

}  // namespace services
