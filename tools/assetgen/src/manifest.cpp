/*
 * Reads the manifest line by line, splits each line at whitespace and stops at the first malformed
 * one with its path and line number in the error. Entries accepted before that line remain in out.
 */
#include "manifest.h"

#include <fstream>
#include <set>
#include <sstream>

namespace assetgen {

bool readManifest(const std::string& path, std::vector<ManifestEntry>* out, std::string* error) {
    static const std::set<std::string> kinds = {"sheet",   "frame", "file",  "charmap",
                                                "font",    "sound", "music", "particle",
                                                "strings", "ttf",   "text",  "ui"};
    std::ifstream f(path);
    if (!f) {
        *error = path + ": cannot be read";
        return false;
    }
    std::string line;
    int n = 0;
    while (std::getline(f, line)) {
        // Counted before anything is skipped, so blank and comment lines keep the numbers in step
        // with the file.
        ++n;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        ManifestEntry e;
        e.line = n;
        in >> e.kind >> e.name >> e.sheet;
        // Catches lines of nothing but whitespace, which the test for an empty line lets through.
        if (e.kind.empty()) continue;
        std::string extra;
        in >> extra;
        auto where = path + ":" + std::to_string(n) + ": ";
        if (!kinds.count(e.kind)) {
            *error = where + "unknown kind '" + e.kind + "'";
            return false;
        }
        if (e.name.empty()) {
            *error = where + "missing name";
            return false;
        }
        // The inequality acts as an exclusive or: a frame without a sheet fails, and so does a
        // sound with a second name. A fourth word fails for any kind.
        if ((e.kind == "frame") != !e.sheet.empty() || !extra.empty()) {
            *error = where +
                     (e.kind == "frame" ? "a frame needs exactly its sheet" : "unexpected field");
            return false;
        }
        out->push_back(std::move(e));
    }
    return true;
}

}  // namespace assetgen
