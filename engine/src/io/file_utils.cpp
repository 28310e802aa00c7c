#include "engine/io/file_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/base/log.h"
#include "engine/io/plist.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr const char* kTag = "FileUtils";

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// One read into a buffer sized from the file's length: the whole file is copied once, by the
// kernel. A file that grows meanwhile is still read to its end.
template <typename Buffer>
bool readWhole(const std::string& path, Buffer& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // One byte more than the length, so the read that finds the end needs no growth.
    size_t size = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1
                                                          : size_t{16384};
    out.resize(size);
    size_t used = 0;
    bool ok = true;
    while (true) {
        if (used == out.size()) out.resize(out.size() * 2);
        ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n > 0) {
            used += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            ok = n == 0;
            break;
        }
    }
    ::close(fd);
    out.resize(used);
    return ok;
}

// A relative XDG_DATA_HOME is ignored. "/data" there gives "/data/brisk/"; otherwise HOME
// "/home/u" gives "/home/u/.local/share/brisk/". Nothing is created here, getWritablePath does
// that.
std::string defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return FileUtils::asFolder(xdg) + "brisk/";
    const char* home = std::getenv("HOME");
    if (home && *home) return FileUtils::asFolder(home) + ".local/share/brisk/";
    // No home at all (a bare service account): a folder of its own under the temp dir.
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    return FileUtils::asFolder(ec ? std::string("/tmp") : tmp.string()) + "brisk/";
}

}  // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

FileUtils::FileUtils() : writablePath_(defaultWritablePath()) {}

// An empty path stays empty: as "/" it would turn "no folder" into the root of the file system.
std::string FileUtils::asFolder(const std::string& path) {
    if (path.empty() || path.back() == '/') return path;
    return path + '/';
}

void FileUtils::setResourceRoot(const std::string& root) {
    // A relative root is taken against the working folder now, so a later change of folder does
    // not move the asset tree.
    std::string folder = root;
    if (!folder.empty() && folder.front() != '/') {
        std::error_code ec;
        fs::path absolute = fs::absolute(folder, ec);
        if (!ec) folder = absolute.lexically_normal().string();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    resourceRoot_ = asFolder(folder);
    dropCacheLocked();
}

void FileUtils::setSearchPaths(std::vector<std::string> paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.clear();
    for (auto& p : paths) searchPaths_.push_back(asFolder(p));
    dropCacheLocked();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string folder = asFolder(path);
    if (front) {
        searchPaths_.insert(searchPaths_.begin(), folder);
    } else {
        searchPaths_.push_back(folder);
    }
    dropCacheLocked();
}

void FileUtils::setFilenameLookupDictionary(std::map<std::string, std::string> lookup) {
    std::lock_guard<std::mutex> lock(mutex_);
    lookup_ = std::move(lookup);
    dropCacheLocked();
}

// The new table is built aside and installed only when every entry is a string, so a bad file
// leaves the current lookup as it was. Must be called without mutex_ held, because both the
// parsing and the final set lock it.
bool FileUtils::loadFilenameLookupFromFile(const std::string& plistName) {
    std::string error;
    std::optional<Value> root = parsePlistFile(plistName, &error);
    if (!root) return false;  // parsePlistFile has logged why
    const Value* names = root->find("filenames");
    if (!names || !names->isDict()) {
        ELOGE(kTag, "%s: no dict under key 'filenames'", plistName.c_str());
        return false;
    }
    std::map<std::string, std::string> lookup;
    for (const auto& [from, to] : names->asDict()) {
        if (!to.isString()) {
            ELOGE(kTag, "%s: lookup entry '%s' is not a string", plistName.c_str(), from.c_str());
            return false;
        }
        lookup[from] = to.asString();
    }
    setFilenameLookupDictionary(std::move(lookup));
    return true;
}

void FileUtils::dropCacheLocked() {
    cache_.clear();
    generation_.fetch_add(1, std::memory_order_release);
}

void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::mutex> lock(mutex_);
    dropCacheLocked();
}

std::vector<std::string> FileUtils::candidatesLocked(const std::string& requested) const {
    auto mapped = lookup_.find(requested);
    const std::string& name = mapped == lookup_.end() ? requested : mapped->second;
    if (name.empty()) return {};
    if (name.front() == '/') return {name};
    auto in = [&](const std::string& folder) {
        bool absolute = !folder.empty() && folder.front() == '/';
        return (absolute ? std::string() : resourceRoot_) + folder + name;
    };
    if (searchPaths_.empty()) return {in("")};
    std::vector<std::string> out;
    out.reserve(searchPaths_.size());
    for (const auto& folder : searchPaths_) out.push_back(in(folder));
    return out;
}

std::string FileUtils::resolveLocked(const std::string& requested) const {
    auto mapped = lookup_.find(requested);
    const std::string& name = mapped == lookup_.end() ? requested : mapped->second;
    if (!name.empty() && name.front() == '/') return isRegularFile(name) ? name : std::string();
    for (const std::string& candidate : candidatesLocked(requested)) {
        if (!isRegularFile(candidate)) continue;
        // Found files are returned as absolute paths: a caller that hands a full path back (a
        // reader that resolves what it was given) must get the same file, not the root
        // prepended again.
        std::error_code ec;
        fs::path full = fs::absolute(candidate, ec);
        return ec ? candidate : full.lexically_normal().string();
    }
    return {};
}

std::vector<std::string> FileUtils::candidatePaths(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return candidatesLocked(name);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    std::lock_guard<std::mutex> lock(mutex_);
    auto hit = cache_.find(name);
    // A hit is not checked against the disk again; after files are moved or deleted,
    // purgeCachedEntries makes names resolve afresh.
    if (hit != cache_.end()) return hit->second;
    std::string full = resolveLocked(name);
    // Misses are not cached: a file written later (a download, a saved file) must be found.
    if (!full.empty()) cache_.emplace(name, full);
    return full;
}

// Uses neither dictionary, search paths nor cache, hence no lock. "../img/a.png" relative to
// "ui/menu.plist" becomes "ui/../img/a.png" and is returned as "img/a.png". If relativeToFile has
// no slash, the name is taken against the working folder.
std::string FileUtils::fullPathFromRelativeFile(const std::string& name,
                                                const std::string& relativeToFile) const {
    if (name.empty()) return {};
    if (name.front() == '/') return isRegularFile(name) ? name : std::string();
    std::string dir;
    size_t slash = relativeToFile.rfind('/');
    if (slash != std::string::npos) dir = relativeToFile.substr(0, slash + 1);
    std::string candidate = dir + name;
    if (!isRegularFile(candidate)) return {};
    std::string normal = fs::path(candidate).lexically_normal().string();
    return normal.empty() ? candidate : normal;
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

// Missing, unreadable and empty files all give an empty string; getDataFromFile tells an empty
// file (true, no bytes) from a failure.
std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::string full = fullPathForFilename(name);
    std::string out;
    if (full.empty() || !readWhole(full, out)) return {};
    return out;
}

bool FileUtils::getDataFromFile(const std::string& name, std::vector<uint8_t>& out) const {
    out.clear();
    std::string full = fullPathForFilename(name);
    if (full.empty() || !readWhole(full, out)) {
        out.clear();
        return false;
    }
    return true;
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (writablePathMade_) return writablePath_;
    std::error_code ec;
    fs::create_directories(writablePath_, ec);
    if (ec) {
        // Tried again at the next call: the folder may become possible (a mount, a permission).
        ELOGE(kTag, "cannot create writable folder %s: %s", writablePath_.c_str(),
              ec.message().c_str());
    } else {
        writablePathMade_ = true;
    }
    return writablePath_;
}

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    writablePath_ = path.empty() ? defaultWritablePath() : asFolder(path);
    writablePathMade_ = false;
}

}  // namespace engine
