/*
 * Plays the host on a desktop: it receives the game's JSON messages, logs them and answers share
 * requests. installDesktopHost registers receive as the message sink; a startShare message then
 * schedules a delayed call to hostShareComplete, which reports success. Messages with other names,
 * startAlarm included, get no answer.
 */
#include "shell/desktop_host.h"

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "services/host_messages.h"
#include "shell/host_entry.h"

namespace shell {
namespace {

constexpr const char* kTag = "DesktopHost";
// The share answers' scheduler target.
const int kShareTimer = 0;
// The desktop has no share platforms; the answer names none.
constexpr int kNoPlatform = 0;

void receive(const std::string& text) {
    nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
    // Indexing a non-const json object adds a null for a missing key, so a message without a name
    // fails the string test instead of throwing.
    if (!message.is_object() || !message["calling_method_name"].is_string()) {
        ELOGW(kTag, "unreadable message: %s", text.c_str());
        return;
    }
    std::string name = message["calling_method_name"].get<std::string>();
    const nlohmann::json& params = message["calling_method_params"];
    std::string paramText =
        params.is_null() ? ""
                         : params.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    ELOGI(kTag, "message %s %s", name.c_str(), paramText.c_str());
    if (name == "startAlarm") {
        std::string delay = params.is_object() && params["delaySeconds"].is_string()
                                ? params["delaySeconds"].get<std::string>()
                                : std::string("?");
        ELOGI(kTag, "reminder: lives full in %s s", delay.c_str());
    } else if (name == "startShare") {
        // Each share is answered on its own, so two quick shares get two answers.
        static unsigned shares = 0;
        // The counter gives each share a key of its own, "share1", then "share2", under the one
        // target.
        std::string key = "share" + std::to_string(++shares);
        engine::Director::getInstance().getScheduler().scheduleOnce(
            &kShareTimer, key, [](float) { hostShareComplete(kNoPlatform, 200, "desktop share"); },
            kDesktopShareDelay);
    }
}

}  // namespace

void installDesktopHost() {
    services::setHostMessageSink(receive);
}

void uninstallDesktopHost() {
    services::setHostMessageSink({});
    // Drops the answers still waiting; with the sink cleared first, no later message can schedule
    // another.
    engine::Director::getInstance().getScheduler().unscheduleAllForTarget(&kShareTimer);
}

}  // namespace shell
