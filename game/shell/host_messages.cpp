/*
 * Wraps a name and its text parameters into one JSON object and gives it to a replaceable sink.
 */
#include "shell/host_messages.h"

#include <nlohmann/json.hpp>

#include "engine/base/log.h"

namespace {
std::function<void(const std::string&)>& sink() {
    // Built on first use, so static initialisation order does not matter.
    static std::function<void(const std::string&)> s;
    return s;
}
}  // namespace

void SendMessageWithParams(const std::string& name, const MessageParams& params) {
    nlohmann::json j;
    j["name"] = name;
    j["params"] = params;
    std::string text = j.dump();
    if (sink()) {
        sink()(text);
    } else {
        ELOGI("HostBridge", "%s", text.c_str());
    }
}

void setHostMessageSink(std::function<void(const std::string&)> s) { sink() = std::move(s); }
