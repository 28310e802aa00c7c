/*
 * Turns usage-analytics calls made through the engine's plug-in interface into JSON records for
 * the local event log. Registration hands the plug-in manager a factory; the void calls on the
 * object it makes go through record(), which builds one flat object and passes it to
 * services::analytics. Asking for a string writes no record and only reads the online
 * configuration.
 */
#include "shell/usage_analytics.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/io/plugin_manager.h"
#include "services/analytics.h"
#include "services/online_config.h"

namespace shell {
namespace {

using json = nlohmann::json;

json paramJson(const engine::PluginParam& p) {
    // The parentheses matter: json{v} could wrap the value in a one-element array.
    return std::visit([](const auto& v) { return json(v); }, p);
}

void record(const char* call, json extra = json::object()) {
    json r = {{"service", "usage"}, {"call", call}};
    // Extra fields land beside "service" and "call", and one with either name would replace it.
    for (auto& [k, v] : extra.items()) r[k] = v;
    services::analytics::appendRecord(r);
}

class UsageAnalyticsStandIn : public engine::ProtocolAnalytics {
public:
    std::string getPluginName() const override { return "UsageAnalytics"; }
    std::string getSDKVersion() const override { return "local-1"; }
    void setDebugMode(bool on) override { record("setDebugMode", {{"on", on}}); }
    void startSession(const std::string&) override { record("startSession"); }
    void stopSession() override { record("stopSession"); }
    void setCaptureExceptionEnable(bool on) override {
        record("setCaptureExceptionEnable", {{"on", on}});
    }
    void setSessionContinueMillis(long millis) override {
        record("setSessionContinueMillis", {{"millis", millis}});
    }
    void logEvent(const std::string& id, const EventParams& params) override {
        record("logEvent", {{"id", id}, {"params", params}});
    }
    void callFuncWithParam(const std::string& name) override {
        record("callFuncWithParam", {{"name", name}});
        if (name == "updateOnlineConfig") services::updateOnlineConfig();
    }
    void callFuncWithParam(const std::string& name, const engine::PluginParam& param) override {
        record("callFuncWithParam", {{"name", name}, {"param", paramJson(param)}});
    }
    std::string callStringFuncWithParam(const std::string& name,
                                        const engine::PluginParam& param) override {
        if (name != "getConfigParams") return "";
        // get_if gives null when the parameter holds another type, so a key that is no string
        // yields an empty answer instead of an exception.
        const std::string* key = std::get_if<std::string>(&param);
        return key ? services::onlineConfigValue(*key) : std::string();
    }
};

}  // namespace

void registerUsageAnalyticsPlugin() {
    engine::PluginManager::getInstance().registerPlugin(
        "UsageAnalytics", [] { return std::make_unique<UsageAnalyticsStandIn>(); });
}

}  // namespace shell
