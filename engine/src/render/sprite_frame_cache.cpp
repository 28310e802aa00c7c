/*
 * Turns sprite sheets into frames found by name: a plist lists rectangles of one texture, and
 * addSpriteFramesWithFile makes a SpriteFrame of each rectangle it accepts. The texture comes
 * through TextureCache before the frames are read, since its size bounds their rectangles. A fault
 * in the sheet itself fails the load, while a faulty frame is logged and left out. Sheets share
 * one set of frame names, so a later frame replaces an earlier one.
 */
#include "engine/render/sprite_frame_cache.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/io/file_utils.h"
#include "engine/io/plist.h"

namespace engine {
namespace {

constexpr const char* kTag = "sheet";

// Keeps the trailing slash so that a file name can be appended: "ui/menu.plist" gives "ui/", and a
// path without a slash gives an empty string.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The range is tested before rounding, as the conversion to int is dependable only for values that
// fit. Halves round away from zero, so 12.5 becomes 13; on failure out is left untouched.
bool toPixels(double d, int& out) {
    if (!std::isfinite(d) || std::fabs(d) > 2147483647.0) return false;
    out = static_cast<int>(std::lround(d));
    return true;
}

// A whole number of pixels; false for a missing key or a value that is not a number in int's
// range.
bool readPixels(const Value& frame, const char* key, int& out) {
    const Value* v = frame.find(key);
    if (!v) return false;
    if (v->isNumber()) return toPixels(v->asDouble(), out);
    // Hand-written sheets sometimes store numbers as strings; accept them when they are numbers.
    if (v->isString()) {
        const std::string& s = v->asString();
        char* end = nullptr;
        double d = std::strtod(s.c_str(), &end);
        // strtod stops at the first character it cannot use, so end must reach the terminator:
        // "64" passes, "64px" does not.
        if (s.empty() || end == s.c_str() || *end != '\0') return false;
        return toPixels(d, out);
    }
    return false;
}

RefPtr<Texture> loadSheetTexture(const std::string& plist, const std::string& plistPath,
                                 const std::string& texName, float scale) {
    // The key is the name the texture would be asked for, so Sprite::create(name) shares it.
    std::string key = folderOf(plist) + texName;
    // For "ui/menu.plist" and "menu.png" the key is "ui/menu.png", and sheets that name the same
    // picture read it once.
    if (RefPtr<Texture> cached = TextureCache::getInstance().getTextureForKey(key)) return cached;
    std::string path = FileUtils::getInstance().fullPathFromRelativeFile(texName, plistPath);
    std::vector<uint8_t> data;
    if (path.empty() || !FileUtils::getInstance().getDataFromFile(path, data)) {
        ELOGE(kTag, "%s: texture '%s' not found next to the sheet", plist.c_str(), texName.c_str());
        return {};
    }
    // Checks the picture's header alone; damage further on shows when the pixels are first
    // decoded, and Texture reports it then.
    RefPtr<Texture> t = Texture::createFromEncoded(std::move(data), key, scale);
    if (!t) {
        ELOGE(kTag, "%s: texture '%s' cannot be decoded", plist.c_str(), texName.c_str());
        return {};
    }
    // Without a source path, releasePixels has to keep the encoded bytes in memory.
    t->setSourcePath(path);
    TextureCache::getInstance().addTexture(key, t);
    TextureCache::notifyFileRead(*t);
    return t;
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::getInstance() {
    static SpriteFrameCache* cache = new SpriteFrameCache();  // outlives every sprite
    return *cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    if (isSheetLoaded(plist)) return true;
    std::string plistPath = FileUtils::getInstance().fullPathForFilename(plist);
    if (plistPath.empty()) {
        ELOGE(kTag, "%s: not found", plist.c_str());
        return false;
    }
    std::optional<Value> root = parsePlistFile(plist);
    if (!root) return false;  // the reader has logged file, line and what is wrong
    if (!root->isDict()) {
        ELOGE(kTag, "%s: the root is not a dictionary", plist.c_str());
        return false;
    }
    const Value* frames = root->find("frames");
    if (!frames || !frames->isDict()) {
        ELOGE(kTag, "%s: no 'frames' dictionary", plist.c_str());
        return false;
    }

    std::string texName;
    float scale = 2;
    if (const Value* meta = root->find("metadata"); meta && meta->isDict()) {
        texName = meta->get("texture").asString();
        if (const Value* s = meta->find("scale")) {
            scale = s->asFloat();
            // Written as a negation so that NaN fails too; offsets and source sizes are divided by
            // this value below.
            if (!(scale > 0) || !std::isfinite(scale)) {
                ELOGE(kTag, "%s: metadata scale '%s' is not a positive number", plist.c_str(),
                      s->asString().c_str());
                return false;
            }
        }
    }
    if (texName.empty()) {
        // No texture named: the PNG of the same base name beside the plist.
        std::string base = plist.substr(folderOf(plist).size());
        size_t dot = base.rfind('.');
        texName = (dot == std::string::npos ? base : base.substr(0, dot)) + ".png";
    }
    RefPtr<Texture> texture = loadSheetTexture(plist, plistPath, texName, scale);
    if (!texture) return false;
    const int texW = texture->pixelsWide(), texH = texture->pixelsHigh();

    for (const auto& [name, frame] : frames->asDict()) {
        const char* fname = name.c_str();
        if (!frame.isDict()) {
            ELOGE(kTag, "%s: frame '%s': not a dictionary", plist.c_str(), fname);
            continue;
        }
        int x = 0, y = 0, w = 0, h = 0;
        const char* missing = nullptr;
        if (!readPixels(frame, "x", x))
            missing = "x";
        else if (!readPixels(frame, "y", y))
            missing = "y";
        else if (!readPixels(frame, "width", w))
            missing = "width";
        else if (!readPixels(frame, "height", h))
            missing = "height";
        if (missing) {
            ELOGE(kTag, "%s: frame '%s': missing, non-numeric or out of range '%s'", plist.c_str(),
                  fname, missing);
            continue;
        }
        if (w <= 0 || h <= 0) {
            ELOGE(kTag, "%s: frame '%s': size %dx%d is not positive", plist.c_str(), fname, w, h);
            continue;
        }
        // Subtracting avoids the overflow x + w could reach. In a texture 256 pixels wide, a frame
        // 64 wide may start at 192 but not at 193.
        if (x < 0 || y < 0 || x > texW - w || y > texH - h) {
            ELOGE(kTag, "%s: frame '%s': rectangle %d,%d %dx%d lies outside the %dx%d texture",
                  plist.c_str(), fname, x, y, w, h, texW, texH);
            continue;
        }
        // Trim values are optional: an absent key keeps these untrimmed defaults, but a key that
        // is present must be readable.
        int sw = w, sh = h, ox = 0, oy = 0;
        bool hasSw = frame.find("sourceWidth"), hasSh = frame.find("sourceHeight");
        if ((hasSw && !readPixels(frame, "sourceWidth", sw)) ||
            (hasSh && !readPixels(frame, "sourceHeight", sh)) ||
            (frame.find("offsetX") && !readPixels(frame, "offsetX", ox)) ||
            (frame.find("offsetY") && !readPixels(frame, "offsetY", oy))) {
            ELOGE(kTag, "%s: frame '%s': non-numeric trim values", plist.c_str(), fname);
            continue;
        }
        if (sw < w || sh < h) {
            ELOGE(kTag, "%s: frame '%s': source size %dx%d is smaller than the frame %dx%d",
                  plist.c_str(), fname, sw, sh, w, h);
            continue;
        }
        if (frames_.count(name))
            ELOGW(kTag, "%s: frame '%s' replaces a frame of the same name", plist.c_str(), fname);
        Rect rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                  static_cast<float>(h));
        // The rectangle stays in texture pixels, while offset and source size are divided by the
        // scale: at scale 2, a source width of 100 becomes 50.
        frames_[name] = SpriteFrame::create(texture, rect, Vec2(ox / scale, oy / scale),
                                            Size(sw / scale, sh / scale), name);
    }
    // Recorded last, so a load that failed above can be tried again; frames skipped in the loop do
    // not prevent it.
    sheets_.insert(plist);
    return true;
}

void SpriteFrameCache::addSpriteFrame(RefPtr<SpriteFrame> frame, const std::string& name) {
    if (frame) frames_[name] = std::move(frame);
}

RefPtr<SpriteFrame> SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? RefPtr<SpriteFrame>() : it->second;
}

// The sheet names go with the frames, or a sheet would stay recorded as loaded with its frames
// gone.
void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    sheets_.clear();
}

}  // namespace engine
