/*
 * Keeps a table of configuration texts and fills it from a local file and then from the web
 * service. updateOnlineConfig applies the file at once, if it is readable, and sends a request
 * whose completion swaps in the service's document later. onlineConfigValue reads this table
 * directly, while getConfigParams asks the analytics plug-in and does not touch the table itself.
 */
#include "services/online_config.h"

#include <map>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/io/file_utils.h"
#include "engine/io/http_client.h"
#include "services/analytics.h"
#include "services/web_service.h"

namespace {

constexpr const char* kTag = "OnlineConfig";

std::map<std::string, std::string>& params() {
    static std::map<std::string, std::string> values;
    return values;
}

// The texts of a JSON object; numbers and booleans become their text, anything else is left out.
bool readDocument(const std::string& text, std::map<std::string, std::string>& out,
                  const char* from) {
    // With exceptions switched off, bad JSON gives a discarded value, which is not an object and
    // so fails the next test.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object()) {
        ELOGW(kTag, "%s: not a JSON object; ignored", from);
        return false;
    }
    // Cleared only after the parse succeeded, so a rejected document leaves out as it was.
    out.clear();
    for (auto& [key, value] : doc.items()) {
        if (value.is_string()) {
            out[key] = value.get<std::string>();
        } else if (value.is_number_integer() || value.is_boolean()) {
            // 2 becomes "2" and true becomes "true"; 1.5, null, arrays and nested objects are
            // skipped.
            out[key] = value.dump();
        }
    }
    return true;
}

}  // namespace

namespace services {

std::string getConfigParams(const std::string& key) {
    if (!analytics::g_pAnalytics) return "";
    return analytics::g_pAnalytics->callStringFuncWithParam("getConfigParams",
                                                            engine::PluginParam(key));
}

std::string onlineConfigValue(const std::string& key) {
    auto it = params().find(key);
    return it == params().end() ? std::string() : it->second;
}

std::string localOnlineConfigPath() {
    std::string dir = engine::FileUtils::getInstance().getWritablePath();
    return dir.empty() ? std::string() : engine::FileUtils::asFolder(dir) + "online_config.json";
}

void updateOnlineConfig() {
    std::string path = localOnlineConfigPath();
    if (!path.empty() && engine::FileUtils::getInstance().isFileExist(path)) {
        // Parsed into a separate map, so a broken file leaves the current values in place.
        std::map<std::string, std::string> local;
        if (readDocument(engine::FileUtils::getInstance().getStringFromFile(path), local,
                         path.c_str()))
            params() = std::move(local);
    }
    engine::HttpRequest request;
    request.url = webServiceUrl("/config.json");
    request.tag = "config";
    request.onComplete = [](const engine::HttpResponse& response) {
        if (!response.succeeded || response.status != 200) {
            ELOGI(kTag, "service configuration unavailable (%ld %s); local values kept",
                  response.status, response.error.c_str());
            return;
        }
        std::map<std::string, std::string> online;
        if (!readDocument(response.body, online, "/config.json")) return;
        ELOGI(kTag, "%zu value(s) from the service", online.size());
        // Replaces the whole table instead of merging: a key found only in the local file, or set
        // through setOnlineConfigParam before the answer, is gone afterwards.
        params() = std::move(online);
    };
    engine::HttpClient::getInstance().send(std::move(request));
}

void setOnlineConfigParam(const std::string& key, const std::string& value) {
    if (value.empty()) {
        params().erase(key);
    } else {
        params()[key] = value;
    }
}

void clearOnlineConfig() {
    params().clear();
}

}  // namespace services
