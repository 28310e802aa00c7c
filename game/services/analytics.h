#pragma once
// The two analytics services. Usage analytics goes through the plug-in g_pAnalytics (loaded by
// the application, shell/game_application.h): logEvent is skipped while it is null. Game analytics
// is the GA* classes (account, missions, items, coin rewards), here a local stand-in. Both
// stand-ins append every call as one JSON line to "<writable path>/analytics.jsonl" and log it;
// reports are fire-and-forget and nothing here fails the caller. Application keys and ids are never
// written.

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/io/plugin_protocol.h"

namespace services::analytics {

// The usage-analytics plug-in, null when it could not be loaded; every usage-analytics call is
// skipped then.
extern engine::ProtocolAnalytics* g_pAnalytics;

using EventParams = std::map<std::string, std::string>;

// A usage-analytics event: id and text parameters.
void logEvent(const std::string& id, const EventParams& params = {});

// The file the stand-ins append to (empty while no writable path is known).
std::string eventLogPath();
// Appends one record to it (and to the log).
void appendRecord(const nlohmann::json& record);

class GAService {
public:
    // Starts the service with its application id (not written anywhere) and channel name.
    static void onStart(const std::string& appId, const std::string& channel);
    // The anonymous account id of this device.
    static std::string getDeviceId();
};

class GAAccount {
public:
    static void setAccount(const std::string& accountId);
    // 0: anonymous.
    static void setAccountType(int type);
    static void setLevel(int level);
    static void setGameServer(const std::string& server);
};

class GAMission {
public:
    static void onBegin(const std::string& missionId);
    static void onCompleted(const std::string& missionId);
    static void onFailed(const std::string& missionId, const std::string& cause);
};

class GAItem {
public:
    static void onPurchase(const std::string& item, int count, double price);
    static void onUse(const std::string& item, int count);
};

class GAVirtualCurrency {
public:
    static void onReward(double amount, const std::string& reason);
};

}  // namespace services::analytics
