#pragma once
// Plays a script through the brisk-headless executable, as a player's journey: its exit status,
// every dump it printed (parsed) and what it wrote to standard error. Its files live in a temp
// folder that is removed before it returns.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace scripttest {

struct ScriptRun {
    int status = -1;
    std::vector<nlohmann::json> dumps;
    std::string err;
};

// Only where the build defines BRISK_HEADLESS_EXE; `options` go on the command line as given.
ScriptRun runHeadless(const std::string& script, const std::string& options = "");

}  // namespace scripttest
