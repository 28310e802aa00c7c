#pragma once
// Resource lookup: an ordered list of search paths (first match wins) and a file-name lookup
// dictionary applied before the search. Relative names are only ever resolved through the search
// paths, never against the working directory behind the caller's back. Thread-safe.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils& getInstance();

    // Relative search paths are taken relative to this folder (default: "", the working
    // directory). A relative root is made absolute against the working directory when it is set.
    // The runners point it at the installed asset tree.
    void setResourceRoot(const std::string& root);
    const std::string& getResourceRoot() const { return resourceRoot_; }

    // Ordered search paths, each normalised to end with '/'. An empty list searches the
    // resource root alone.
    void setSearchPaths(std::vector<std::string> paths);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    void addSearchPath(const std::string& path, bool front = false);

    // Maps a requested name to the name to look for instead.
    void setFilenameLookupDictionary(std::map<std::string, std::string> lookup);
    const std::map<std::string, std::string>& getFilenameLookupDictionary() const {
        return lookup_;
    }
    // Reads an XML plist (found through the search paths) whose root dict holds a dict under
    // "filenames". False, with one log line, when the file is missing or malformed; the current
    // dictionary is kept then.
    bool loadFilenameLookupFromFile(const std::string& plistName);

    // Absolute path of a regular file, or "" when none is found; a returned path resolves to
    // itself. Absolute names are returned as they are when they exist. Results are cached until
    // paths or lookup change.
    std::string fullPathForFilename(const std::string& name) const;
    // The file `name` next to the already resolved `relativeToFile`, or "" when it is missing.
    // For formats that name their companions relative to themselves (tile sets, sheets).
    std::string fullPathFromRelativeFile(const std::string& name,
                                         const std::string& relativeToFile) const;
    void purgeCachedEntries();
    // Changes whenever the cached paths are dropped (paths, lookup or root changed, or a purge):
    // a caller keeping what it made of a found file knows when to look the name up again.
    std::uint64_t cacheGeneration() const { return generation_.load(std::memory_order_acquire); }
    // Every path fullPathForFilename would try for `name`, in its order, whether or not the file
    // is there yet: for a reader that must find a file still on its way (the browser mounts the
    // asset files after the title).
    std::vector<std::string> candidatePaths(const std::string& name) const;

    bool isFileExist(const std::string& name) const;
    // Whole-file reads through fullPathForFilename: "" / false when missing or unreadable.
    std::string getStringFromFile(const std::string& name) const;
    bool getDataFromFile(const std::string& name, std::vector<uint8_t>& out) const;

    // Folder for the player's data; ends with '/', created when missing. Defaults to
    // $XDG_DATA_HOME/brisk/ or ~/.local/share/brisk/. Made once per path set: callers ask for it
    // at every record they write, and in the browser each folder check crosses into JavaScript.
    std::string getWritablePath() const;
    // Tests and the headless runner point it at a temporary folder; "" restores the default.
    void setWritablePath(const std::string& path);

    // Normalises a folder name to end with '/' ("" stays "").
    static std::string asFolder(const std::string& path);

private:
    FileUtils();
    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    std::string resolveLocked(const std::string& name) const;
    std::vector<std::string> candidatesLocked(const std::string& requested) const;
    void dropCacheLocked();

    mutable std::mutex mutex_;
    std::string resourceRoot_;
    std::vector<std::string> searchPaths_;
    std::map<std::string, std::string> lookup_;
    std::string writablePath_;
    mutable bool writablePathMade_ = false;
    mutable std::unordered_map<std::string, std::string> cache_;
    std::atomic<std::uint64_t> generation_{0};
};

}  // namespace engine
