#pragma once
// Localized texts: one process-wide table from key to text, filled from the strings file of the
// device language ("share/local/Localized_zh" for "zh", "share/local/Localized_en" otherwise) on
// the first lookup. Main thread only.
//
// Strings file, one entry per line:   "key" = "value";
// Lines holding "/*" or "////" are comments, lines without "=" are skipped, the first entry of a
// key wins, and backslash + n in a value is a line feed. The file must end with a line feed.

#include <map>
#include <string>
#include <string_view>

namespace base {

// The text of `key`, or `key` itself (the same pointer) when there is none or it is empty.
// The returned text stays valid until PurgeLocalizedStringCached(); copy it at once.
const char* LocalizedString(const char* key, const char* comment);

// Empties the table; the next lookup reads the strings file again, for the language set then.
void PurgeLocalizedStringCached();

// The device language code ("zh", "en", ...) that picks the strings file at the next load.
// The application sets it at launch; "en" until then.
void setStringsLanguage(const std::string& languageCode);
const std::string& stringsLanguage();

// The resource path of the strings file for a language code.
std::string stringsFilePath(const std::string& languageCode);

// Parses the bytes of a strings file into key -> value (the first occurrence of a key wins).
// Exposed for tests and the asset checker; LocalizedString() uses it.
std::map<std::string, std::string> parseStringsFile(std::string_view bytes);

}  // namespace base
