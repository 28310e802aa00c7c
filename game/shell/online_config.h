#pragma once
// The online configuration the analytics plug-in hands out ("getConfigParams"): switches and
// numbers by key. A key that is not there reads as empty text, which leaves its feature off.
// Until the plug-in delivers values, they come only from setOnlineConfigParam (tests, tools).

#include <string>

std::string getConfigParams(const std::string& key);

// Sets (or, with an empty value, removes) one parameter.
void setOnlineConfigParam(const std::string& key, const std::string& value);
void clearOnlineConfig();
