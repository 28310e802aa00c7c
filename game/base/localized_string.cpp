/*
 * Looks up texts by key in a table that is filled lazily. The first lookup picks the file for the
 * current language, reads it whole, splits it into lines and moves the parsed entries into the
 * shared table. Every failure on the way is logged and leaves the table empty, so lookups hand
 * back their keys. Setting the language does not touch entries already loaded: a purge must follow
 * before the new language shows.
 */
#include "base/localized_string.h"

#include <unordered_map>
#include <vector>

#include "engine/base/log.h"
#include "engine/io/file_utils.h"

namespace base {
namespace {

constexpr const char* kTag = "Strings";

struct StringTable {
    std::unordered_map<std::string, std::string> entries;
    // Set once a load was tried, so a missing or empty file is reported and read once, not on
    // every lookup of every label.
    bool loadTried = false;
    // Survives a purge, which clears only the entries and the flag.
    std::string language = "en";
};

StringTable& table() {
    static StringTable t;
    return t;
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string_view trimLeading(std::string_view s, char c) {
    while (!s.empty() && s.front() == c) s.remove_prefix(1);
    return s;
}

std::string_view trimTrailing(std::string_view s, char c) {
    while (!s.empty() && s.back() == c) s.remove_suffix(1);
    return s;
}

void parseLine(std::string_view line, std::map<std::string, std::string>& out) {
    if (line.find("/*") != std::string_view::npos || line.find("////") != std::string_view::npos)
        return;
    // The first "=" splits the line, so a value may contain "=" but a key can't. In "ok" = "Yes";
    // it is at index 5 and the raw key is the first 4 characters, quotes included.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return;
    // The entry form puts one blank before "="; that character is dropped, whatever it is.
    std::string_view rawKey = eq == 0 ? std::string_view() : line.substr(0, eq - 1);
    std::string_view rawValue = line.substr(eq + 1);

    std::string_view key = trimBlanks(rawKey);
    key = trimTrailing(trimLeading(key, '"'), '"');
    if (key.empty()) return;  // nothing could ever look it up

    std::string_view v = trimBlanks(rawValue);
    // The order matters: "Play"; becomes Play"; then Play" then Play. The closing quote is
    // reachable only once the semicolon is gone, and a semicolon inside the quotes stays.
    v = trimLeading(v, '"');
    v = trimTrailing(v, ';');
    v = trimTrailing(v, '"');

    std::string value(v);
    // Two characters shrink to one, so at + 1 is the first character after the new line feed.
    for (size_t at = value.find("\\n"); at != std::string::npos; at = value.find("\\n", at + 1)) {
        value.replace(at, 2, "\n");
    }
    out.emplace(std::string(key), std::move(value));  // keeps the first occurrence
}

void loadTable(StringTable& t) {
    // Set before the early returns below, so a failed load counts as tried too.
    t.loadTried = true;
    std::string path = stringsFilePath(t.language);
    auto& files = engine::FileUtils::getInstance();
    if (files.fullPathForFilename(path).empty()) {
        ELOGE(kTag, "strings file %s not found; texts show their keys", path.c_str());
        return;
    }
    std::vector<uint8_t> bytes;
    if (!files.getDataFromFile(path, bytes)) {
        ELOGE(kTag, "strings file %s could not be read; texts show their keys", path.c_str());
        return;
    }
    auto parsed = parseStringsFile(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (parsed.empty()) {
        ELOGE(kTag, "strings file %s holds no entry; texts show their keys", path.c_str());
        return;
    }
    t.entries.reserve(parsed.size());
    for (auto& [k, v] : parsed) t.entries.emplace(k, std::move(v));
}

}  // namespace

void setStringsLanguage(const std::string& languageCode) {
    table().language = languageCode;
}
const std::string& stringsLanguage() {
    return table().language;
}

std::string stringsFilePath(const std::string& languageCode) {
    return std::string("share/local/") + (languageCode == "zh" ? "Localized_zh" : "Localized_en");
}

std::map<std::string, std::string> parseStringsFile(std::string_view bytes) {
    std::map<std::string, std::string> out;
    if (bytes.empty()) return out;
    // Whatever the last byte is, it goes; without a closing line feed the last entry would lose a
    // character.
    bytes.remove_suffix(1);  // the file's closing line feed
    size_t start = 0;
    // The last line sets end to size(), so start becomes size() + 1 and ends the loop. start ==
    // size() is still an empty line, which parseLine skips.
    while (start <= bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        // Files saved with CR LF endings would otherwise keep the CR and the closing '";'.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        parseLine(line, out);
        start = end + 1;
    }
    return out;
}

const char* LocalizedString(const char* key, const char* /*comment*/) {
    if (key == nullptr) return "";
    auto& t = table();
    if (t.entries.empty() && !t.loadTried) loadTable(t);
    auto it = t.entries.find(key);
    if (it == t.entries.end() || it->second.empty()) return key;
    return it->second.c_str();
}

void PurgeLocalizedStringCached() {
    auto& t = table();
    t.entries.clear();
    // Without this reset the emptied table would never be loaded again.
    t.loadTried = false;
}

}  // namespace base
