#pragma once
// Assets the game cannot play without: the catalogue, a level's map, the piece sheet, the UI file
// of the running screen and every sprite frame the code names. Anything else that is missing is
// skipped (sounds, music, fonts, effects, the pictures of a UI file, texts). When one of these is
// missing the game says so here and the host stops: the desktop window and the scripted runner
// end with a message naming the file and a non-zero exit.

#include <functional>
#include <string>

namespace base {

// `what` (a file as the game names it, or "sprite frame NAME") is missing or unusable. The
// caller has logged why; the host's handler is told. Main thread only.
void reportMissingAsset(const std::string& what);

// What the host does then; none (the default, as in tests) leaves it at the log line. Also
// makes a required picture (engine::Texture::setRequired: a frame the code names, a button that
// is only its picture) that fails to decode when first drawn a missing asset, named by its file.
void setMissingAssetHandler(std::function<void(const std::string& what)> handler);

}  // namespace base
