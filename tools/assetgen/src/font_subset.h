#pragma once
// The CJK TrueType face cut down to the characters the game can show: every character of the
// strings files and the UI files, and printable ASCII (numbers, codes typed in). pyftsubset
// (Debian's fonttools) does the cutting; its output depends only on the face and the set.
#include <cstdint>
#include <set>
#include <string>

namespace assetgen {

// Code points of the authored texts under `authoredRoot` (strings files, *.ui) plus ASCII.
std::set<uint32_t> gameCodepoints(const std::string& authoredRoot);

// Writes the subset of face 0 of `src` to `dst`. False, with the reason, when pyftsubset is
// missing or fails.
bool subsetFont(const std::string& src, const std::string& dst,
                const std::set<uint32_t>& codepoints, std::string& why);

}  // namespace assetgen
