/*
 * Points file lookup, the strings table and the UI loader's translator at one asset root and
 * language.
 */
#include "base/resources.h"

#include "base/localized_string.h"
#include "engine/base/log.h"
#include "engine/io/file_utils.h"
#include "engine/ui/ui_loader.h"

namespace base {

void setUpResources(const std::string& assetRoot, const std::string& language) {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setResourceRoot(assetRoot);
    bool chinese = language == "zh";
    if (chinese) {
        files.setSearchPaths({"./", "share/Localized_zh", "share/Localized_en"});
    } else {
        files.setSearchPaths({"./", "share/Localized_en"});
    }
    files.loadFilenameLookupFromFile("fileLookup.plist");
    // Other codes are stored as "en", so stringsLanguage() names the table really used.
    setStringsLanguage(chinese ? "zh" : "en");
    // Entries loaded earlier would otherwise keep serving the previous language.
    base::PurgeLocalizedStringCached();
    engine::ui::setTextTranslator(
        [](const std::string& key) { return std::string(base::LocalizedString(key.c_str(), "")); });
}

}  // namespace base
