/*
 * Checks the assets, stores what launch will need and passes the surface size on to the renderer
 * hook. prepareGame has to come before the first startGame, because launching reads the
 * configuration and loads the plug-in registered here.
 */
#include "shell/game_start.h"

#include <utility>

#include "base/resources.h"
#include "data/candy_game_data.h"
#include "engine/scene/application.h"
#include "services/host_messages.h"
#include "shell/desktop_host.h"
#include "shell/renderer_hook.h"
#include "shell/usage_analytics.h"

namespace shell {

StartCheck checkStartAssets(const std::string& assetRoot, int firstLevel) {
    if (firstLevel <= 0) return StartCheck::kReady;
    base::setUpResources(assetRoot, engine::Application::deviceLanguageCode());
    data::CandyGameData* catalogue = data::CandyGameData::getInstance();
    // Reading it reports a catalogue without a level as a missing asset.
    if (catalogue->levelCount() == 0) return StartCheck::kNoCatalogue;
    // Asked only after the empty catalogue is ruled out, so the caller can tell a broken catalogue
    // from a wrong level number.
    if (!catalogue->isLevelPlayable(firstLevel)) return StartCheck::kLevelUnknown;
    return StartCheck::kReady;
}

void prepareGame(const StartConfig& config, HostMessageSink sink) {
    setStartConfig(config);
    registerUsageAnalyticsPlugin();
    if (sink) {
        services::setHostMessageSink(std::move(sink));
    } else {
        installDesktopHost();
    }
}

void startGame(int w, int h) {
    rendererInit(w, h);
}

}  // namespace shell
