// The stages of an asset build. Each writes below the runtime root and reports what failed.
#pragma once

#include <string>
#include <vector>

#include "manifest.h"

namespace assetgen {

struct BuildContext {
    std::string out;         // runtime root
    std::string stringsDir;  // authored strings files (glyph sets of the fonts)
    std::string reviewDir;   // contact sheet and board preview; empty = none
    std::vector<ManifestEntry> entries;
    std::vector<std::string> errors;
    void fail(const std::string& what) { errors.push_back(what); }
};

void generatePictures(BuildContext& ctx);  // sheets, frames and picture files
void generateFonts(BuildContext& ctx);     // bitmap fonts and character maps
void generateAudio(BuildContext& ctx);     // effects (WAV) and music (MP3)
void generateTiles(BuildContext& ctx);     // the board tile set of the level maps
void copyTrueType(BuildContext& ctx);      // fonts of the system-font labels
void generateReview(BuildContext& ctx);    // contact sheet, board preview

}  // namespace assetgen
