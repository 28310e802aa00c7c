// The manifest: every asset name the game uses, one per line: "<kind> <name> [<sheet>]".
// Kinds: sheet, frame (with its sheet), file, charmap, font, sound, music, particle, strings,
// ttf, text, ui. Blank lines and lines starting with '#' are ignored.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

struct ManifestEntry {
    std::string kind;
    std::string name;
    std::string sheet;  // frames only
    int line = 0;
};

// Returns false and fills error ("manifest.txt:12: ...") on a malformed line.
bool readManifest(const std::string& path, std::vector<ManifestEntry>* out, std::string* error);

}  // namespace assetgen
