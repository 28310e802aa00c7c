#pragma once
// The local stand-in of the usage-analytics plug-in "UsageAnalytics": sessions, events and the
// named functions are appended to the event log (services/analytics.h); "updateOnlineConfig" and
// "getConfigParams" are the online configuration (services/online_config.h). The key a session is
// started with is never written.

namespace shell {

// Makes "UsageAnalytics" loadable through the engine's plug-in manager.
void registerUsageAnalyticsPlugin();

}  // namespace shell
