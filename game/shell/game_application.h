#pragma once
// The application object: launch sets up analytics, the display, the language's resource paths
// and shows the title screen; the background stops frames, sound and the analytics session and
// asks the host for a lives-full reminder; the foreground brings them back.

#include <string>

#include "engine/io/plugin_protocol.h"
#include "engine/scene/application.h"
#include "services/analytics.h"

namespace shell {

class GameApplication : public engine::Application {
public:
    bool launch() override;
    void enterBackground() override;
    void enterForeground() override;

    // Loads the plug-in "UsageAnalytics" into services::analytics::g_pAnalytics (null when there is
    // none).
    static void loadAnalyticsPlugin();
};

// The key the analytics session is started with: a build setting, empty by default.
extern std::string s_strAppKey;

// What the platform tells the game before the first renderer-hook call.
struct StartConfig {
    std::string assetRoot;  // the runtime asset tree
    int firstLevel = 0;     // 0: the title screen; else this level opens at once (desktop --level)
};
void setStartConfig(const StartConfig& config);
const StartConfig& startConfig();

// The build's analytics settings (never logged).
const char* analyticsAppKey();
const char* gameAnalyticsAppId();

}  // namespace shell
