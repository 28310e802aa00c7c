#pragma once
// The scripted, deterministic run of the game without a window (docs/headless.md): one command
// per line, read as it arrives, output flushed after every dump.

#include <istream>
#include <ostream>
#include <string>

namespace headless {

struct ScriptOptions {
    std::string assetRoot;  // the runtime asset tree
    std::string dataDir;    // profile folder; a fresh temporary one when empty
    std::string language = "en";
    int frameWidth = 640, frameHeight = 1136;  // pixels; the design is 320 points wide
    float insetTop = 0, insetBottom = 0;       // the phone's safe-area insets, in points
    // The game web service's base URL; empty: no network (every request fails at once).
    std::string serviceUrl;
};

// Runs the script; 0 on success, non-zero after a message naming the bad line.
int runScript(std::istream& in, std::ostream& out, std::ostream& err, const ScriptOptions& options);

}  // namespace headless
