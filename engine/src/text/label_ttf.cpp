/*
 * Turns a string into one texture of rendered text and draws it as a single quad. Each setter that
 * changes a value runs layOut() without pixels, which fixes the line count and content size and
 * marks the texture stale. The first draw() or getTexture() after that runs layOut() again with
 * pixels. Layout works in pixels, kTextScale per point, and only the content size is turned back
 * into points. Glyphs are stored white with coverage as alpha, so colour and opacity are applied
 * at draw time.
 */
#include "engine/text/label_ttf.h"

#include <algorithm>
#include <cmath>

#include "engine/render/draw_list.h"
#include "engine/render/quad_helpers.h"
#include "engine/text/font_face.h"

namespace engine {
namespace {
// Pixels per point of the rendered text, as for every picture.
constexpr float kTextScale = 2.0f;
// Keeps a texture within what every GPU accepts, whatever a caller asks for.
constexpr int kMaxTextureSide = 4096;
}  // namespace

LabelTTF::LabelTTF() {
    anchorPoint_ = Vec2(0.5f, 0.5f);
}

RefPtr<LabelTTF> LabelTTF::create() {
    return RefPtr<LabelTTF>(new LabelTTF());
}

RefPtr<LabelTTF> LabelTTF::create(const std::string& text, const std::string& fontName,
                                  float fontSize, Size dimensions, TextHAlignment hAlignment,
                                  TextVAlignment vAlignment) {
    RefPtr<LabelTTF> label(new LabelTTF());
    label->text_ = boundedLabelText(text, "LabelTTF");
    label->fontName_ = fontName;
    label->fontSize_ = fontSize;
    label->dimensions_ = dimensions;
    label->hAlignment_ = hAlignment;
    label->vAlignment_ = vAlignment;
    label->render();
    return label;
}

void LabelTTF::setString(const std::string& text) {
    if (text == text_) return;
    text_ = boundedLabelText(text, "LabelTTF");
    render();
}

void LabelTTF::setFontName(const std::string& fontName) {
    if (fontName == fontName_) return;
    fontName_ = fontName;
    render();
}

void LabelTTF::setFontSize(float size) {
    // NaN would never equal the stored size and so cause a layout on each call. Infinities become
    // 0 as well, and layOut() makes no text at 0 or below.
    if (!std::isfinite(size)) size = 0;
    size = std::min(size, kMaxFontSize);
    if (size == fontSize_) return;
    fontSize_ = size;
    render();
}

void LabelTTF::setDimensions(Size dimensions) {
    if (dimensions == dimensions_) return;
    dimensions_ = dimensions;
    render();
}

void LabelTTF::setHorizontalAlignment(TextHAlignment a) {
    if (a == hAlignment_) return;
    hAlignment_ = a;
    render();
}

void LabelTTF::setVerticalAlignment(TextVAlignment a) {
    if (a == vAlignment_) return;
    vAlignment_ = a;
    render();
}

void LabelTTF::render() {
    layOut(false);
}

// Code that reads texture_ must call this first, since the setters leave the old picture in place
// until then.
void LabelTTF::ensureTexture() {
    if (textureStale_) layOut(true);
}

void LabelTTF::layOut(bool withPixels) {
    lineCount_ = 0;
    // Cleared up front so that the early return below, which has no texture to make, leaves
    // nothing pending; a layout without pixels sets it again.
    textureStale_ = false;
    const Size box(std::max(0.0f, dimensions_.width), std::max(0.0f, dimensions_.height));
    RefPtr<FontFace> primary = FontFace::forName(fontName_);
    std::vector<char32_t> codes = decodeUtf8(text_);
    if (text_.empty() || !primary || fontSize_ <= 0) {
        texture_.reset();
        setContentSize(box);
        return;
    }
    const float px = fontSize_ * kTextScale;

    // Each character's face: the chosen one, else the CJK face when it has the glyph.
    RefPtr<FontFace> fallback;
    bool usesFallback = false;
    // ASCII stays with the chosen face even where that lacks the glyph, so plain ASCII text does
    // not fetch the CJK face here. When neither face has a character, the chosen one is used.
    auto faceOf = [&](char32_t c) -> FontFace* {
        if (c < 0x80 || primary->hasGlyph(c)) return primary.get();
        if (!fallback) fallback = FontFace::cjk();
        if (fallback && fallback->hasGlyph(c)) {
            usesFallback = true;
            return fallback.get();
        }
        return primary.get();
    };
    AdvanceFn advance = [&](char32_t prev, char32_t c) {
        FontFace* f = faceOf(c);
        float a = f->advance(c, px);
        // Kerning holds only within one face, so a pair split between two gets none.
        if (prev && faceOf(prev) == f) a += f->kerning(prev, c, px);
        return a;
    };

    std::vector<std::u32string> lines = breakLines(codes, box.width * kTextScale, advance);
    lineCount_ = int(lines.size());
    // Must follow breakLines(), because measuring the characters there is what sets usesFallback.
    FontFace::VMetrics m = primary->verticalMetrics(px);
    if (usesFallback && fallback) {
        FontFace::VMetrics f = fallback->verticalMetrics(px);
        m.ascent = std::max(m.ascent, f.ascent);
        // Descent is negative, so min() takes the deeper one. Ascents 22 and 25 with descents -6
        // and -7 and no gap give lines of 32 pixels.
        m.descent = std::min(m.descent, f.descent);
    }
    const float lineHeight = std::ceil(m.ascent - m.descent + m.lineGap);
    const float textHeight = lineHeight * float(lines.size());

    std::vector<float> widths;
    float widest = 0;
    for (const auto& l : lines) {
        widths.push_back(lineWidth(l, advance));
        widest = std::max(widest, widths.back());
    }
    int w = box.width > 0 ? int(std::ceil(box.width * kTextScale)) : int(std::ceil(widest));
    int h = box.height > 0 ? int(std::ceil(box.height * kTextScale)) : int(textHeight);
    w = std::clamp(w, 1, kMaxTextureSide);
    h = std::clamp(h, 1, kMaxTextureSide);
    // Taken from the whole pixel size, not from the box, so the quad fits the texture without
    // stretching: 101 pixels of text give 50.5 points.
    setContentSize(Size(float(w) / kTextScale, float(h) / kTextScale));
    // The size is known from the layout alone; the glyphs are drawn when the texture is first
    // asked for, so a run that never draws never rasterises them.
    if (!withPixels) {
        textureStale_ = true;
        return;
    }

    // Centring is floored to land on whole pixels; Bottom needs no rounding, as h and textHeight
    // are whole already. Text taller than the box gets a negative top.
    float top = 0;
    if (vAlignment_ == TextVAlignment::Center)
        top = std::floor((float(h) - textHeight) / 2);
    else if (vAlignment_ == TextVAlignment::Bottom)
        top = float(h) - textHeight;

    std::vector<uint8_t> coverage(size_t(w) * h, 0);
    for (size_t li = 0; li < lines.size(); ++li) {
        float baseline = top + lineHeight * float(li) + std::round(m.ascent);
        float pen = std::round(alignedOffset(hAlignment_, float(w) - widths[li]));
        char32_t prev = 0;
        for (char32_t c : lines[li]) {
            // These pen steps have to match the advance function above, or drawn lines would not
            // fit their measured widths.
            FontFace* f = faceOf(c);
            if (prev && faceOf(prev) == f) pen += f->kerning(prev, c, px);
            f->renderGlyph(c, px, pen, baseline, coverage, w, h);
            pen += f->advance(c, px);
            prev = c;
        }
    }

    std::vector<uint8_t> rgba(size_t(w) * h * 4, 255);
    for (size_t i = 0; i < coverage.size(); ++i) rgba[i * 4 + 3] = coverage[i];
    // The pixels are overwritten only when this label is the sole holder; another holder would see
    // its picture change, so otherwise a new texture is made.
    if (texture_ && texture_->referenceCount() == 1) {
        texture_->updatePixels(w, h, std::move(rgba));
    } else {
        texture_ = Texture::createWithPixels(w, h, std::move(rgba), kTextScale,
                                             "label:" + text_.substr(0, 32));
    }
}

Texture* LabelTTF::getTexture() {
    ensureTexture();
    return texture_.get();
}

void LabelTTF::draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t opacity) {
    if (opacity == 0) return;
    ensureTexture();
    if (!texture_) return;
    Rect rect(0, 0, contentSize_.width, contentSize_.height);
    list.addQuad(texture_.get(), BlendMode::Alpha,
                 detail::makeQuad(nodeToWorld, rect, {}, Color4B(color_, opacity)));
}

}  // namespace engine
