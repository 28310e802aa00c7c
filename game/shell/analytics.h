#pragma once
// The two analytics services, as local stand-ins: every call is appended as one JSON line to
// "<writable path>/analytics.jsonl" and logged. Reports are fire-and-forget; nothing here fails
// the caller.
//
// Usage analytics: logEvent(id, params). Game analytics: the GA* classes (account, missions,
// items, coin rewards).

#include <map>
#include <string>

namespace analytics {

using EventParams = std::map<std::string, std::string>;

// A usage-analytics event: id and text parameters.
void logEvent(const std::string& id, const EventParams& params = {});

// The file the stand-ins append to (empty while no writable path is known).
std::string eventLogPath();

}  // namespace analytics

class GAService {
public:
    // The anonymous account id of this device.
    static std::string getDeviceId();
};

class GAAccount {
public:
    static void setAccount(const std::string& accountId);
    static void setLevel(int level);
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
