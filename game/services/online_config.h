#pragma once
// The online configuration: switches and numbers by key, read through the analytics plug-in's
// "getConfigParams". A key that is not there reads as empty text, which leaves its feature off;
// without the plug-in every key reads empty.
//
// The local stand-in behind the plug-in answers from "<data>/online_config.json" (a JSON object
// of texts, e.g. {"showCode": "1", "showRate": "2"}), and, once the game web service's
// "/config.json" has answered, from that document instead.

#include <string>

namespace services {

// The online value of `key` as the analytics plug-in answers it ("" without the plug-in).
std::string getConfigParams(const std::string& key);

// The stand-in's own answer for a key ("" when it has none).
std::string onlineConfigValue(const std::string& key);
// Reads the local file, then asks the web service; its answer replaces the values when it
// comes (on the main thread). Offline, the local file's values stay.
void updateOnlineConfig();
// The local file's path.
std::string localOnlineConfigPath();

// Sets (or, with an empty value, removes) one value; clears all (tests, tools).
void setOnlineConfigParam(const std::string& key, const std::string& value);
void clearOnlineConfig();

}  // namespace services
