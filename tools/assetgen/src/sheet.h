// Packs named frames into one PNG and writes the sheet's property list beside it.
#pragma once

#include <map>
#include <string>

#include "image.h"

namespace assetgen {

struct PackedFrame {
    int x = 0, y = 0, w = 0, h = 0;
};

class SheetBuilder {
public:
    // plistPath is relative to the runtime root, e.g. "share/candy/share/candy.plist".
    explicit SheetBuilder(std::string plistPath) : plistPath_(std::move(plistPath)) {}

    void add(const std::string& frameName, Image img) { frames_[frameName] = std::move(img); }
    bool has(const std::string& frameName) const { return frames_.count(frameName) != 0; }
    const std::map<std::string, Image>& frames() const { return frames_; }
    const std::string& plistPath() const { return plistPath_; }

    // Writes <root>/<plist> and its PNG (same stem). Returns false on a write failure.
    bool write(const std::string& root) const;

private:
    std::string plistPath_;
    std::map<std::string, Image> frames_;  // sorted by name: a fixed packing order input
};

// Shelf packing, tallest first; returns the sheet size (powers of two not required).
std::map<std::string, PackedFrame> packFrames(const std::map<std::string, Image>& frames,
                                              int* sheetW, int* sheetH);

}  // namespace assetgen
