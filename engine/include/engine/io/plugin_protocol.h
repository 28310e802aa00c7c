#pragma once
// Plug-ins: optional services the platform provides by name (analytics and the like). Each is
// reached through the interface of its kind; a game asks the PluginManager for one by name and
// checks that it is of the kind it wants. Calls into a plug-in are fire-and-forget.

#include <map>
#include <string>
#include <variant>

namespace engine {

// One parameter of a named plug-in function.
using PluginParam = std::variant<bool, int, double, std::string>;

class PluginProtocol {
public:
    virtual ~PluginProtocol() = default;
    virtual std::string getPluginName() const = 0;
    virtual std::string getSDKVersion() const = 0;
    virtual void setDebugMode(bool on) = 0;
    // A named function without a result, with or without one parameter.
    virtual void callFuncWithParam(const std::string& name) = 0;
    virtual void callFuncWithParam(const std::string& name, const PluginParam& param) = 0;
    // A named function that answers with text ("" when it has no answer).
    virtual std::string callStringFuncWithParam(const std::string& name,
                                                const PluginParam& param) = 0;
};

// Usage analytics: sessions and events.
class ProtocolAnalytics : public PluginProtocol {
public:
    using EventParams = std::map<std::string, std::string>;
    virtual void startSession(const std::string& appKey) = 0;
    virtual void stopSession() = 0;
    virtual void setCaptureExceptionEnable(bool on) = 0;
    virtual void setSessionContinueMillis(long millis) = 0;
    virtual void logEvent(const std::string& eventId, const EventParams& params = {}) = 0;
};

}  // namespace engine
