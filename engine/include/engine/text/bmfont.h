#pragma once
// A bitmap font in the AngelCode BMFont text format (.fnt): the glyph rectangles of one or more
// page pictures, the line metrics and the kerning pairs. Numbers in the file are pixels of the
// pages; a label divides them by the page texture's scale to get points.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/render/texture.h"

namespace engine {

class BMFontConfiguration : public Ref {
public:
    struct CharDef {
        char32_t id = 0;
        Rect rect;  // pixels in its page, y from the top
        int xOffset = 0, yOffset = 0, xAdvance = 0;
        int page = 0;
    };

    // Reads and parses a .fnt found through FileUtils, once per name, and finds its page
    // pictures; a page is read only when a glyph on it is first laid out (most texts never touch
    // a font's extended pages). Empty (with one log line naming the file and line) when the text
    // is wrong or a page file is missing; failures are not cached, so a file fixed later loads.
    static RefPtr<BMFontConfiguration> create(const std::string& fntFile);
    // Parses the text of a .fnt without loading its pages. `name` is used in error messages.
    static RefPtr<BMFontConfiguration> parse(const std::string& text, const std::string& name);
    static void purgeCachedData();

    const std::string& getName() const { return name_; }
    int getLineHeight() const { return lineHeight_; }
    int getBase() const { return base_; }
    int getScaleW() const { return scaleW_; }
    int getScaleH() const { return scaleH_; }
    // Page picture names as the file gives them, indexed by page id.
    const std::vector<std::string>& getPageFiles() const { return pageFiles_; }
    // The texture of page `id`, read the first time it is asked for; null for a configuration
    // from parse(), an id the font does not have, or a picture that cannot be read (logged once).
    Texture* getPage(int id) const {
        if (id < 0 || size_t(id) >= pagePaths_.size()) return nullptr;
        if (!pageTried_[size_t(id)]) loadPage(size_t(id));
        return pages_[size_t(id)].get();
    }
    // Pixels per point of the pages: page 0's (2 when there is none or it cannot be read).
    float getScale() const {
        Texture* first = getPage(0);
        return first ? first->getScale() : 2.0f;
    }

    const CharDef* getChar(char32_t c) const {
        auto it = chars_.find(c);
        return it == chars_.end() ? nullptr : &it->second;
    }
    size_t charCount() const { return chars_.size(); }
    // Pixels added between `first` and `second` (usually negative); 0 when the pair is not listed.
    int getKerning(char32_t first, char32_t second) const {
        auto it = kernings_.find(kernKey(first, second));
        return it == kernings_.end() ? 0 : it->second;
    }

private:
    BMFontConfiguration() = default;
    static uint64_t kernKey(char32_t a, char32_t b) { return (uint64_t(a) << 32) | uint64_t(b); }
    void loadPage(size_t id) const;

    std::string name_;
    int lineHeight_ = 0, base_ = 0, scaleW_ = 0, scaleH_ = 0;
    std::vector<std::string> pageFiles_;
    std::vector<std::string> pagePaths_;  // resolved by create(), empty after parse()
    mutable std::vector<RefPtr<Texture>> pages_;
    mutable std::vector<bool> pageTried_;
    std::vector<int> pageLines_;
    std::unordered_map<char32_t, CharDef> chars_;
    std::unordered_map<uint64_t, int> kernings_;
};

}  // namespace engine
