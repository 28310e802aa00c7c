/*
 * Holds the parameters in one process-wide map, without a lock, created on first use.
 */
#include "shell/online_config.h"

#include <map>

namespace {
std::map<std::string, std::string>& params() {
    static std::map<std::string, std::string> values;
    return values;
}
}  // namespace

std::string getConfigParams(const std::string& key) {
    auto it = params().find(key);
    return it == params().end() ? std::string() : it->second;
}

void setOnlineConfigParam(const std::string& key, const std::string& value) {
    // Empty values are never stored, so a removed key and an unknown one read alike.
    if (value.empty()) {
        params().erase(key);
    } else {
        params()[key] = value;
    }
}

void clearOnlineConfig() {
    params().clear();
}
