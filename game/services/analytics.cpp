/*
 * Routes usage events to a plug-in and writes game reports to a local log. Each GA* method that
 * reports packs its arguments into a JSON array and passes it with its own name through gameCall
 * to appendRecord, which logs the line and appends it to the event file. logEvent does not take
 * that path: it hands the event to g_pAnalytics and writes nothing itself.
 */
#include "services/analytics.h"

#include <cstdio>

#include "engine/base/log.h"
#include "engine/io/file_utils.h"

namespace services::analytics {

engine::ProtocolAnalytics* g_pAnalytics = nullptr;

namespace {

using json = nlohmann::json;

// args is an array in parameter order: onUse with item "x" and count 2 gives the line
// {"args":["x",2],"call":"GAItem::onUse","service":"game"}, with the keys sorted by the JSON
// library.
void gameCall(const char* call, json args) {
    appendRecord({{"service", "game"}, {"call", call}, {"args", std::move(args)}});
}

}  // namespace

std::string eventLogPath() {
    std::string dir = engine::FileUtils::getInstance().getWritablePath();
    if (dir.empty()) return "";
    if (dir.back() != '/') dir += '/';
    return dir + "analytics.jsonl";
}

void appendRecord(const json& record) {
    // Without an indent the record has no line breaks, and those inside strings are escaped, so
    // one line stays one record. The replace handler substitutes invalid UTF-8 where the default
    // would throw.
    std::string line = record.dump(-1, ' ', false, json::error_handler_t::replace);
    ELOGI("Analytics", "%s", line.c_str());
    std::string path = eventLogPath();
    if (path.empty()) return;
    // Append mode keeps the earlier lines, and opening per record leaves no handle to close at
    // shutdown.
    if (FILE* f = std::fopen(path.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    } else {
        ELOGW("Analytics", "cannot append to %s", path.c_str());
    }
}

void logEvent(const std::string& id, const EventParams& params) {
    if (g_pAnalytics) g_pAnalytics->logEvent(id, params);
}

void GAService::onStart(const std::string& appId, const std::string& channel) {
    // The id is a secret of the build: only whether one is set is recorded.
    gameCall("GAService::onStart", json::array({appId.empty() ? "" : "(set)", channel}));
}

// Without a real service there is no device identity to ask for; one fixed anonymous id keeps
// the account calls well-formed.
std::string GAService::getDeviceId() {
    return "local-device";
}

void GAAccount::setAccount(const std::string& accountId) {
    gameCall("GAAccount::setAccount", json::array({accountId}));
}
void GAAccount::setAccountType(int type) {
    gameCall("GAAccount::setAccountType", json::array({type}));
}
void GAAccount::setLevel(int level) {
    gameCall("GAAccount::setLevel", json::array({level}));
}
void GAAccount::setGameServer(const std::string& server) {
    gameCall("GAAccount::setGameServer", json::array({server}));
}

void GAMission::onBegin(const std::string& missionId) {
    gameCall("GAMission::onBegin", json::array({missionId}));
}
void GAMission::onCompleted(const std::string& missionId) {
    gameCall("GAMission::onCompleted", json::array({missionId}));
}
void GAMission::onFailed(const std::string& missionId, const std::string& cause) {
    gameCall("GAMission::onFailed", json::array({missionId, cause}));
}

void GAItem::onPurchase(const std::string& item, int count, double price) {
    gameCall("GAItem::onPurchase", json::array({item, count, price}));
}
void GAItem::onUse(const std::string& item, int count) {
    gameCall("GAItem::onUse", json::array({item, count}));
}

void GAVirtualCurrency::onReward(double amount, const std::string& reason) {
    gameCall("GAVirtualCurrency::onReward", json::array({amount, reason}));
}

}  // namespace services::analytics
