#pragma once
// A text drawn with a bitmap font (.fnt): one quad per glyph, coloured by the node's colour.
// Lines break at "\n" and, when a width is set, between words (or between CJK characters) that
// would pass it; lines are aligned within that width. The anchor point is the centre by default.

#include <string>
#include <vector>

#include "engine/scene/node.h"
#include "engine/text/bmfont.h"
#include "engine/text/text_layout.h"

namespace engine {

class LabelBMFont : public Node {
public:
    // A label without a font; it shows nothing until setFntFile().
    static RefPtr<LabelBMFont> create();
    // width 0: no wrapping, lines aligned within the widest line. A font that cannot be loaded
    // is logged and gives a label that shows nothing (never a null result).
    static RefPtr<LabelBMFont> create(const std::string& text, const std::string& fntFile,
                                      float width = 0,
                                      TextHAlignment alignment = TextHAlignment::Left);

    // False (and an empty label) when the font cannot be loaded.
    bool setFntFile(const std::string& fntFile);
    const std::string& getFntFile() const { return fntFile_; }
    BMFontConfiguration* getConfiguration() const { return config_.get(); }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setAlignment(TextHAlignment alignment);
    TextHAlignment getAlignment() const { return alignment_; }
    // Width in points to wrap and align within; 0 for none.
    void setWidth(float width);
    float getWidth() const { return width_; }

    // One laid-out glyph: its rectangle in node space (points, y up) and its picture.
    struct Letter {
        char32_t code = 0;
        int line = 0;
        Rect rect;
        Texture* texture = nullptr;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };
    const std::vector<Letter>& getLetters() const { return letters_; }
    int getLineCount() const { return lineCount_; }

    void draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t opacity) override;

protected:
    LabelBMFont();
    void layout();
    // One line without a width to wrap at, of at most kShortLine characters.
    static constexpr size_t kShortLine = 64;
    void layoutShortLine(const std::vector<char32_t>& codes);
    // Appends the letter of glyph `d` (code `c`) with its pen at `pen` on a line whose top is
    // `top`; nothing for a glyph without a picture.
    void addLetter(const BMFontConfiguration::CharDef& d, char32_t c, int line, float pen,
                   float top, float scale);
    // Advance of `c` after `prev` in points, kerning included; 0 for a glyph the font lacks.
    float advance(char32_t prev, char32_t c) const;

    std::string text_;
    std::string fntFile_;
    RefPtr<BMFontConfiguration> config_;
    TextHAlignment alignment_ = TextHAlignment::Left;
    float width_ = 0;
    std::vector<Letter> letters_;
    int lineCount_ = 0;
};

}  // namespace engine
