/*
 * Settles on one asset folder by trying sources in turn, the first non-empty path winning; only
 * the installed tree is checked to exist.
 */
#include "install/asset_root.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace install {

std::string installedAssetRoot(const std::string& executable) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Resolves symlinks, /proc/self/exe included, so the prefix comes from the real binary's
    // place.
    fs::path exe = fs::canonical(executable, ec);
    if (ec) return {};
    // /opt/x/bin/brisk gives /opt/x/share/brisk.
    fs::path root = exe.parent_path().parent_path() / "share" / "brisk";
    // A broken installed tree is reported as broken, never exchanged for another one.
    if (!fs::is_directory(root, ec)) return {};
    return root.lexically_normal().string();
}

std::string defaultAssetRoot(const std::string& buildTree) {
    // An empty variable counts as unset; any other value is returned unchecked.
    if (const char* env = std::getenv("BRISK_ASSETS"); env && *env) return env;
    if (std::string installed = installedAssetRoot("/proc/self/exe"); !installed.empty())
        return installed;
    return buildTree;
}

}  // namespace install
