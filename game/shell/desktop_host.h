#pragma once
// The host of the desktop builds (window and scripted runs), answering the game's messages the
// way the phone host does as far as a desktop can: every message is logged; "startShare" is
// answered after a short delay with a completed share (200), through the same entry point as a
// phone's share result; "startAlarm" logs the reminder's delay. Ads, ratings, feedback and web
// pages have no desktop counterpart and are only logged.

namespace shell {

// Seconds from "startShare" to its answer.
inline constexpr float kDesktopShareDelay = 1.0f;

// Makes the desktop host the receiver of the game's messages (main thread).
void installDesktopHost();
void uninstallDesktopHost();

}  // namespace shell
