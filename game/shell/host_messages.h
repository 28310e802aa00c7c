#pragma once
// Named messages to the host application: a name and a dictionary of text parameters, handed to
// the host as JSON text. The desktop and headless builds log them.

#include <functional>
#include <map>
#include <string>

using MessageParams = std::map<std::string, std::string>;

void SendMessageWithParams(const std::string& name, const MessageParams& params);

// Where the JSON goes; the default sink logs it. Tests and hosts install their own.
void setHostMessageSink(std::function<void(const std::string& json)> sink);
