#pragma once
// Named messages to the host application: a name and a dictionary of text parameters, handed to
// the host as the JSON text {"calling_method_name": name, "calling_method_params": params}
// (params null when there are none). No answer is awaited.

#include <functional>
#include <map>
#include <string>

namespace services {

using MessageParams = std::map<std::string, std::string>;

void SendMessageWithParams(const std::string& name, const MessageParams& params);

// The JSON text of one message.
std::string hostMessageJson(const std::string& name, const MessageParams& params);

// Where the JSON goes: the host's bridge (the JVM library, the desktop host). Without one the
// message is only logged. Set on the main thread.
void setHostMessageSink(std::function<void(const std::string& json)> sink);

}  // namespace services
