/*
 * Records usage events and game reports in one local file, without going through a plug-in.
 * logEvent and the GA* reporting methods each build a JSON record, which append logs and adds to
 * the file as one line. The service field, "usage" or "game", tells the two kinds apart. No state
 * is kept between calls: the path is looked up and the file opened again for each record.
 */
#include "shell/analytics.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/io/file_utils.h"

namespace {

using json = nlohmann::json;

void append(json record) {
    std::string line = record.dump();
    ELOGI("Analytics", "%s", line.c_str());
    std::string path = analytics::eventLogPath();
    // Without a writable path the record stays in the log only.
    if (path.empty()) return;
    if (FILE* f = std::fopen(path.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    } else {
        ELOGW("Analytics", "cannot append to %s", path.c_str());
    }
}

void gameCall(const char* call, json args) {
    // Pairs that begin with a string make nlohmann::json build an object here, while json::array
    // at the callers keeps args a list even when its entries are strings.
    append({{"service", "game"}, {"call", call}, {"args", std::move(args)}});
}

}  // namespace

namespace analytics {

std::string eventLogPath() {
    std::string dir = engine::FileUtils::getInstance().getWritablePath();
    if (dir.empty()) return "";
    // The writable path may come with or without its final slash: "/d" and "/d/" both give
    // "/d/analytics.jsonl".
    if (dir.back() != '/') dir += '/';
    return dir + "analytics.jsonl";
}

void logEvent(const std::string& id, const EventParams& params) {
    append({{"service", "usage"}, {"call", "logEvent"}, {"id", id}, {"params", params}});
}

}  // namespace analytics

// Without a real service there is no device identity to ask for; one fixed anonymous id keeps
// the account calls well-formed.
std::string GAService::getDeviceId() {
    return "local-device";
}

void GAAccount::setAccount(const std::string& accountId) {
    gameCall("GAAccount::setAccount", json::array({accountId}));
}
void GAAccount::setLevel(int level) {
    gameCall("GAAccount::setLevel", json::array({level}));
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
