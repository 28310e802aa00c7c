#pragma once
// Frames of every loaded sprite sheet, by name (docs/sprite-sheets.md describes the sheet file).

#include <set>
#include <string>
#include <unordered_map>

#include "engine/render/sprite_frame.h"

namespace engine {

class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();

    // Loads a sheet (its plist, found through FileUtils) once; false when it cannot be read.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool isSheetLoaded(const std::string& plist) const { return sheets_.count(plist) != 0; }
    void addSpriteFrame(RefPtr<SpriteFrame> frame, const std::string& name);
    // Empty when no loaded sheet has the frame.
    RefPtr<SpriteFrame> getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrames();

private:
    // Hashed: the level scene looks frames up by name about a hundred times a move.
    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
    std::set<std::string> sheets_;
};

}  // namespace engine
