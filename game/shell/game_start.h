#pragma once
// How every host starts the game (the desktop window, the browser page, the scripted runner and
// the JVM library), in this order:
//   1. checkStartAssets (the window and the page, before they open): when a level is to open
//      first, the resource paths of the device language are set and the catalogue is read, so a
//      broken one fails at once. The title shows no level: then nothing is read here, the
//      application's launch sets up the resources, and the catalogue is read when the level map
//      first opens, where a broken one ends the game the same way;
//   2. prepareGame: the start configuration, the usage-analytics plug-in and the host's message
//      bridge (its own, or the desktop host that answers as a phone host would);
//   3. startGame on the drawing thread, once the surface is there and again whenever it is made
//      anew: the renderer hook (shell/renderer_hook.h), whose first call launches the application.
// The host keeps its own backends (window, audio, HTTP) and its own way to end.

#include <functional>
#include <string>

#include "shell/game_application.h"

namespace shell {

enum class StartCheck {
    kReady,
    kNoCatalogue,   // the catalogue is missing or has no level (reported as a missing asset)
    kLevelUnknown,  // the first level asked for is not a playable level of the catalogue
};

// When firstLevel is a level (0 for none: the title), sets up the resources for the device
// language and reads the catalogue.
StartCheck checkStartAssets(const std::string& assetRoot, int firstLevel);

// Where host messages go: the host's bridge, or empty for the desktop host.
using HostMessageSink = std::function<void(const std::string& json)>;

void prepareGame(const StartConfig& config, HostMessageSink sink = {});

// w, h: the surface in pixels.
void startGame(int w, int h);

}  // namespace shell
