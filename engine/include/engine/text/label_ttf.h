#pragma once
// A text rendered with a TrueType face into its own texture (white coverage, coloured through
// the vertex colour), at twice the design size like every picture. Font names that are not a
// font file of the resources ("Arial", "Helvetica", "") use the bundled Latin face; characters
// it lacks come from the bundled CJK face. With dimensions, lines wrap within the width and the
// text is aligned in the box; without, the label is as big as its text. Anchor: the centre.

#include <string>

#include "engine/render/texture.h"
#include "engine/scene/node.h"
#include "engine/text/text_layout.h"

namespace engine {

class LabelTTF : public Node {
public:
    // Largest size in points; a larger one is taken as this (one glyph would outgrow any texture).
    static constexpr float kMaxFontSize = 512;

    static RefPtr<LabelTTF> create();
    // fontSize: points. dimensions: the box in points; a zero width means no wrapping, a zero
    // height means as tall as the text.
    static RefPtr<LabelTTF> create(const std::string& text, const std::string& fontName,
                                   float fontSize, Size dimensions = Size(),
                                   TextHAlignment hAlignment = TextHAlignment::Left,
                                   TextVAlignment vAlignment = TextVAlignment::Top);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontName(const std::string& fontName);
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setDimensions(Size dimensions);
    Size getDimensions() const { return dimensions_; }
    void setHorizontalAlignment(TextHAlignment a);
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    void setVerticalAlignment(TextVAlignment a);
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }

    // The rendered text; null while the text is empty or no face could be loaded. Its glyphs
    // are drawn on the first call after a change (or the first draw).
    Texture* getTexture();
    // Lines of the last layout (after wrapping).
    int getLineCount() const { return lineCount_; }

    void draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t opacity) override;

protected:
    LabelTTF();
    // Lays the text out for its size; the texture follows when it is asked for.
    void render();
    void ensureTexture();
    void layOut(bool withPixels);

    std::string text_;
    std::string fontName_;
    float fontSize_ = 12;
    Size dimensions_;
    TextHAlignment hAlignment_ = TextHAlignment::Left;
    TextVAlignment vAlignment_ = TextVAlignment::Top;
    RefPtr<Texture> texture_;
    // The layout changed since the texture was drawn.
    bool textureStale_ = false;
    int lineCount_ = 0;
};

}  // namespace engine
