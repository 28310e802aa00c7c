/*
 * Lays text out with a bitmap font and keeps one ready quad per visible glyph. Each setter that
 * changes something calls layout(), which rebuilds letters_, the line count and the content size
 * from scratch; draw() only replays letters_. Font values are in pixels and are divided by the
 * configuration's scale to give points, with y up and the first line at the top. A short unwrapped
 * line takes a quicker path that has to give the same result as the general one.
 */
#include "engine/text/label_bmfont.h"

#include <algorithm>
#include <set>

#include "engine/base/log.h"
#include "engine/render/draw_list.h"
#include "engine/render/quad_helpers.h"

namespace engine {
namespace {
// A glyph the font lacks is reported once per font file (not per configuration: a purged one's
// address may be reused by another font); it takes no room.
void reportMissingGlyph(const std::string& fntFile, char32_t c) {
    static std::set<std::pair<std::string, char32_t>> reported;
    if (reported.insert({fntFile, c}).second)
        ELOGW("BMFont", "%s: no glyph for U+%04X", fntFile.c_str(), unsigned(c));
}
}  // namespace

LabelBMFont::LabelBMFont() {
    anchorPoint_ = Vec2(0.5f, 0.5f);
}

RefPtr<LabelBMFont> LabelBMFont::create() {
    return RefPtr<LabelBMFont>(new LabelBMFont());
}

// Fields are written directly so that layout runs only once, in setFntFile(). A font that fails to
// load still gives a label, with no letters and no height, not a null pointer.
RefPtr<LabelBMFont> LabelBMFont::create(const std::string& text, const std::string& fntFile,
                                        float width, TextHAlignment alignment) {
    RefPtr<LabelBMFont> label(new LabelBMFont());
    label->text_ = boundedLabelText(text, "LabelBMFont");
    // Zero means no wrapping; negative and NaN widths become zero too, as in setWidth().
    label->width_ = width > 0 ? width : 0;
    label->alignment_ = alignment;
    label->setFntFile(fntFile);
    return label;
}

bool LabelBMFont::setFntFile(const std::string& fntFile) {
    fntFile_ = fntFile;
    config_ =
        fntFile.empty() ? RefPtr<BMFontConfiguration>() : BMFontConfiguration::create(fntFile);
    layout();
    return config_ != nullptr;
}

void LabelBMFont::setString(const std::string& text) {
    if (text == text_) return;
    text_ = boundedLabelText(text, "LabelBMFont");
    layout();
}

void LabelBMFont::setAlignment(TextHAlignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    layout();
}

void LabelBMFont::setWidth(float width) {
    width = width > 0 ? width : 0;
    if (width == width_) return;
    width_ = width;
    layout();
}

// Measures one character in points, kerned against prev (0 at the start of a line). A missing
// glyph counts as 0. It needs config_, so layout() uses it only after its null check.
float LabelBMFont::advance(char32_t prev, char32_t c) const {
    const BMFontConfiguration::CharDef* d = config_->getChar(c);
    if (!d) return 0;
    float kern = prev ? float(config_->getKerning(prev, c)) : 0.0f;
    return (kern + float(d->xAdvance)) / config_->getScale();
}

void LabelBMFont::layout() {
    letters_.clear();
    lineCount_ = 0;
    if (!config_) {
        setContentSize(Size(width_, 0));
        return;
    }
    const float scale = config_->getScale();
    std::vector<char32_t> codes = decodeUtf8(text_);

    // The fast path needs an unlimited width, no line break characters and at most kShortLine
    // characters, the size of its fixed array. Empty text goes on to the general path, which gives
    // it no lines.
    if (!codes.empty() && width_ == 0 && codes.size() <= kShortLine &&
        std::find_if(codes.begin(), codes.end(),
                     [](char32_t c) { return c == U'\n' || c == U'\r'; }) == codes.end()) {
        layoutShortLine(codes);
        return;
    }
    for (char32_t c : codes)
        if (c != U'\n' && c != U'\r' && !config_->getChar(c)) reportMissingGlyph(fntFile_, c);

    // Empty text is kept from breakLines() below, which would return one empty line and so give
    // the label a height.
    AdvanceFn adv = [this](char32_t p, char32_t c) { return advance(p, c); };
    std::vector<std::u32string> lines =
        text_.empty() ? std::vector<std::u32string>() : breakLines(codes, width_, adv);
    lineCount_ = int(lines.size());

    std::vector<float> widths;
    float widest = 0;
    for (const auto& l : lines) {
        widths.push_back(lineWidth(l, adv));
        widest = std::max(widest, widths.back());
    }
    const float boxWidth = width_ > 0 ? width_ : widest;
    const float lineHeight = float(config_->getLineHeight()) / scale;
    const float height = lineHeight * float(lines.size());

    for (size_t li = 0; li < lines.size(); ++li) {
        // With 64-pixel lines, a scale of 2 and two lines, height is 64 points and the tops are 64
        // and 32.
        const float top = height - lineHeight * float(li);
        float pen = alignedOffset(alignment_, boxWidth - widths[li]);
        char32_t prev = 0;
        for (char32_t c : lines[li]) {
            const BMFontConfiguration::CharDef* d = config_->getChar(c);
            if (!d) continue;
            if (prev) pen += float(config_->getKerning(prev, c)) / scale;
            prev = c;
            addLetter(*d, c, int(li), pen, top, scale);
            pen += float(d->xAdvance) / scale;
        }
    }
    setContentSize(Size(boxWidth, height));
}

// pen and top are in points, while the glyph's size and offsets are in pixels, with yOffset going
// down from the line's top. At scale 2, top 32, yOffset 8 and a glyph height of 40 give h 20 and y
// = 32 - 4 - 20 = 8.
void LabelBMFont::addLetter(const BMFontConfiguration::CharDef& d, char32_t c, int line, float pen,
                            float top, float scale) {
    if (d.rect.size.width <= 0 || d.rect.size.height <= 0) return;  // a space: advance only
    Letter l;
    l.code = c;
    l.line = line;
    float w = d.rect.size.width / scale, h = d.rect.size.height / scale;
    float x = pen + float(d.xOffset) / scale;
    float y = top - float(d.yOffset) / scale - h;
    l.rect = Rect(x, y, w, h);
    l.texture = config_->getPage(d.page);
    detail::UvRect uv = detail::uvOf(l.texture, d.rect);
    l.u0 = uv.u0;
    l.v0 = uv.v0;
    l.u1 = uv.u1;
    l.v1 = uv.v1;
    letters_.push_back(l);
}

// Needs a loaded config_, no line breaks and no more than kShortLine codes; layout() checks all
// three.
void LabelBMFont::layoutShortLine(const std::vector<char32_t>& codes) {
    // What layout() makes of one line it need not wrap, in the very same steps, with each
    // glyph looked up once: labels such as scores change many times a second.
    const float scale = config_->getScale();
    const BMFontConfiguration::CharDef* defs[kShortLine];
    float width = 0;
    char32_t prev = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
        const char32_t c = codes[i];
        defs[i] = config_->getChar(c);
        if (!defs[i]) reportMissingGlyph(fntFile_, c);
        if (defs[i]) {
            float kern = prev ? float(config_->getKerning(prev, c)) : 0.0f;
            width += (kern + float(defs[i]->xAdvance)) / scale;
        }
        // Moves on even past a missing glyph, as lineWidth() does when measuring; the pen loop
        // below skips such glyphs, as the one in layout() does. Keep both, or the two paths kern
        // differently.
        prev = c;
    }
    lineCount_ = 1;
    const float lineHeight = float(config_->getLineHeight()) / scale;
    const float height = lineHeight * 1.0f;
    const float top = height - lineHeight * 0.0f;
    float pen = alignedOffset(alignment_, width - width);
    prev = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
        const BMFontConfiguration::CharDef* d = defs[i];
        if (!d) continue;
        const char32_t c = codes[i];
        if (prev) pen += float(config_->getKerning(prev, c)) / scale;
        prev = c;
        addLetter(*d, c, 0, pen, top, scale);
        pen += float(d->xAdvance) / scale;
    }
    setContentSize(Size(width, height));
}

void LabelBMFont::draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t opacity) {
    if (letters_.empty() || opacity == 0) return;
    Color4B color(color_, opacity);
    for (const Letter& l : letters_) {
        if (!l.texture) continue;
        detail::addRectQuad(list, l.texture, BlendMode::Alpha, nodeToWorld, l.rect,
                            {l.u0, l.v0, l.u1, l.v1}, color);
    }
}

}  // namespace engine
