/*
 * Turns a named message into JSON text, logs it and hands it to the one installed sink, if there
 * is one.
 */
#include "services/host_messages.h"

#include <nlohmann/json.hpp>

#include "engine/base/log.h"

namespace services {

namespace {
// Built on first use, so it does not depend on the order in which static objects are initialised.
std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> s;
    return s;
}
}  // namespace

std::string hostMessageJson(const std::string& name, const MessageParams& params) {
    nlohmann::json j;
    j["calling_method_name"] = name;
    // A default-built json value is null, so a message without parameters carries null and not an
    // empty object.
    j["calling_method_params"] = params.empty() ? nlohmann::json() : nlohmann::json(params);
    // Text that is not UTF-8 is replaced rather than stopping the message.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void SendMessageWithParams(const std::string& name, const MessageParams& params) {
    std::string text = hostMessageJson(name, params);
    ELOGI("HostBridge", "%s", text.c_str());
    if (sink()) sink()(text);
}

void setHostMessageSink(std::function<void(const std::string&)> s) {
    sink() = std::move(s);
}

}  // namespace services
