#pragma once
// Where brisk and brisk-headless find the runtime asset tree when no --assets is given:
// $BRISK_ASSETS when set, else the tree of an installed copy (`<prefix>/share/brisk` beside
// `<prefix>/games` or `<prefix>/bin`, wherever the package was unpacked), else the tree of the
// build the program was made in.

#include <string>

namespace install {

// The asset folder of this process; `buildTree` is the build's own runtime tree.
std::string defaultAssetRoot(const std::string& buildTree);

// The installed tree beside the executable at `executable`, or empty when there is none.
std::string installedAssetRoot(const std::string& executable);

}  // namespace install
