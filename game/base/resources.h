#pragma once
// Where the game finds its files: the asset tree's root, the search paths chosen by language
// ("./", then "share/Localized_zh" for Chinese, then "share/Localized_en"), the file-name lookup
// dictionary, the strings file and the hook that localizes the texts of UI files.

#include <string>

namespace base {

// language: a device language code; "zh" selects Chinese, anything else English.
void setUpResources(const std::string& assetRoot, const std::string& language);

}  // namespace base
