/*
 * Walks a node tree and writes one JSON entry for each visible node that draws something or can be
 * pressed. The node's type gives the kind, its transform gives the rectangle, and text also gets
 * the height of a capital on the screen. That height is measured at scale 1, from a bitmap font's
 * pixels, a trial glyph of a TrueType face or the first cell of an atlas, and then scaled. A
 * parent's entry precedes those of its children.
 */
#include "headless/layout_dump.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/nodes/clipping_node.h"
#include "engine/nodes/layer_color.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/progress_timer.h"
#include "engine/nodes/scale9_sprite.h"
#include "engine/nodes/sprite.h"
#include "engine/render/texture.h"
#include "engine/text/bmfont.h"
#include "engine/text/font_face.h"
#include "engine/text/label_atlas.h"
#include "engine/text/label_bmfont.h"
#include "engine/text/label_ttf.h"
#include "engine/tiles/tmx_layer.h"
#include "engine/ui/control_button.h"
#include "engine/ui/edit_box.h"
#include "engine/ui/menu_item.h"
#include "play/candy.h"

namespace headless {
namespace {

using json = nlohmann::json;

// Rows of a texture's rectangle (pixels, y down) that hold ink: alpha of at least one half.
int inkRows(const engine::Texture* t, int x0, int y0, int w, int h) {
    // Without pixel data the count is 0, and so is the glyphHeight worked out from it.
    if (!t || t->pixels().empty()) return 0;
    int W = t->pixelsWide(), H = t->pixelsHigh();
    int rows = 0;
    for (int y = std::max(0, y0); y < std::min(H, y0 + h); ++y) {
        for (int x = std::max(0, x0); x < std::min(W, x0 + w); ++x) {
            if (t->pixels()[(static_cast<size_t>(y) * W + x) * 4 + 3] >= 128) {
                // A row counts once however much ink it holds. Blank rows in between are left out,
                // so this is a count, not a span.
                ++rows;
                break;
            }
        }
    }
    return rows;
}

// Height in points of a capital as the font draws it at scale 1: the rows of its "H" that are at
// least half opaque, so a solid baked outline counts and a faint shadow does not.
float bmCapHeight(const engine::LabelBMFont& label) {
    engine::BMFontConfiguration* config = label.getConfiguration();
    if (!config) return 0;
    const engine::BMFontConfiguration::CharDef* def = nullptr;
    // A font with digits only has no H or E, so 0 stands in. If none of the three exists, def ends
    // up null and the height is 0.
    for (char32_t c : {U'H', U'E', U'0'})
        if ((def = config->getChar(c))) break;
    const engine::Texture* page = def ? config->getPage(def->page) : nullptr;
    if (!page) return 0;
    int rows =
        inkRows(page, static_cast<int>(def->rect.origin.x), static_cast<int>(def->rect.origin.y),
                static_cast<int>(def->rect.size.width), static_cast<int>(def->rect.size.height));
    // Pixels to points: 36 rows at scale 2 are 18 points.
    return rows / config->getScale();
}

// Cap height of a TrueType face per point of font size.
float ttfCapRatio(const std::string& fontName) {
    // A ratio of 0 is kept too, so a face that cannot be had is tried only once per name.
    static std::map<std::string, float> cache;
    auto it = cache.find(fontName);
    if (it != cache.end()) return it->second;
    float ratio = 0;
    if (engine::RefPtr<engine::FontFace> face = engine::FontFace::forName(fontName)) {
        const int size = 200;
        std::vector<uint8_t> coverage(static_cast<size_t>(size) * size, 0);
        // Drawn at size 100, so rows / 100 is the ratio: 72 rows give 0.72.
        face->renderGlyph(U'H', 100, 20, 150, coverage, size, size);
        int rows = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (coverage[static_cast<size_t>(y) * size + x] >= 128) {
                    ++rows;
                    break;
                }
        ratio = rows / 100.0f;
    }
    cache[fontName] = ratio;
    return ratio;
}

// Measures the atlas's first cell, whichever character it holds, and lets that stand for the whole
// font.
float atlasCapHeight(const engine::LabelAtlas& label) {
    const engine::Texture* t = label.getTexture();
    if (!t) return 0;
    return inkRows(t, 0, 0, label.getItemWidth(), label.getItemHeight()) / t->getScale();
}

struct Walker {
    json out = json::array();

    // A cast also matches derived types and the first hit wins, so a type has to be tested before
    // any base it has; placed after it, the node would be reported under the base's name. Null
    // keeps the node itself off the list, but visit still goes on to its children.
    static const char* kindOf(engine::Node* n) {
        if (dynamic_cast<play::Candy*>(n)) return "Candy";
        if (dynamic_cast<engine::EditBox*>(n)) return "EditBox";
        if (dynamic_cast<engine::ControlButton*>(n)) return "ControlButton";
        if (dynamic_cast<engine::MenuItemLabel*>(n)) return "MenuItemLabel";
        if (dynamic_cast<engine::MenuItemSprite*>(n)) return "MenuItemSprite";
        if (dynamic_cast<engine::MenuItem*>(n)) return "MenuItem";
        if (dynamic_cast<engine::LabelBMFont*>(n)) return "LabelBMFont";
        if (dynamic_cast<engine::LabelTTF*>(n)) return "LabelTTF";
        if (dynamic_cast<engine::LabelAtlas*>(n)) return "LabelAtlas";
        if (dynamic_cast<engine::Scale9Sprite*>(n)) return "Scale9Sprite";
        if (dynamic_cast<engine::ProgressTimer*>(n)) return "ProgressTimer";
        if (dynamic_cast<engine::ParticleSystem*>(n)) return "ParticleSystem";
        if (dynamic_cast<engine::TMXLayer*>(n)) return "TMXLayer";
        if (dynamic_cast<engine::LayerColor*>(n)) return "LayerColor";
        if (dynamic_cast<engine::Sprite*>(n)) return "Sprite";
        return nullptr;  // draws nothing of its own
    }

    // Whether the node puts anything on the screen by itself.
    static bool drawsSomething(engine::Node* n) {
        if (auto* l = dynamic_cast<engine::LabelBMFont*>(n)) return !l->getString().empty();
        if (auto* l = dynamic_cast<engine::LabelTTF*>(n)) return !l->getString().empty();
        if (auto* l = dynamic_cast<engine::LabelAtlas*>(n)) return !l->getString().empty();
        if (auto* s = dynamic_cast<engine::Sprite*>(n)) return s->getTexture() != nullptr;
        if (auto* p = dynamic_cast<engine::ParticleSystem*>(n)) return p->getParticleCount() > 0;
        // Types not asked about above, such as a colour layer or a progress timer, count as
        // drawing.
        return true;
    }

    void visit(engine::Node* n, const std::string& path) {
        // Drops the whole subtree, not just this node.
        if (!n->isVisible() || n->getDisplayedOpacity() == 0) return;
        const char* kind = kindOf(n);
        auto* button = dynamic_cast<engine::ControlButton*>(n);
        auto* item = dynamic_cast<engine::MenuItem*>(n);
        // Buttons and menu items are listed even when they draw nothing, since what can be pressed
        // matters too.
        if (kind && (button || item || drawsSomething(n))) add(n, kind, path, button, item);

        std::string childPath = path;
        // The path names ancestors only, and unnamed ones add nothing: a node inside an unnamed
        // node inside "menu" has the path "menu".
        if (!n->getName().empty()) childPath += (childPath.empty() ? "" : "/") + n->getName();
        for (const auto& c : n->getChildren()) {
            // A button's own background and title belong to its entry.
            if (button &&
                (c.get() == button->getBackground() || c.get() == button->getTitleLabel()))
                continue;
            // A MenuItemSprite's state images belong to its entry in the same way. A
            // MenuItemLabel's label is not skipped, so as a child it gets an entry besides lending
            // the item its text.
            if (auto* sprite = dynamic_cast<engine::MenuItemSprite*>(n))
                if (c.get() == sprite->getNormalImage() || c.get() == sprite->getSelectedImage() ||
                    c.get() == sprite->getDisabledImage())
                    continue;
            visit(c.get(), childPath);
        }
    }

    void add(engine::Node* n, const char* kind, const std::string& path,
             engine::ControlButton* button, engine::MenuItem* item) {
        engine::AffineTransform t = n->nodeToWorldTransform();
        engine::Size s = n->getContentSize();
        // All four corners are needed, because rotation can put the extremes at any of them: a 10
        // x 10 square turned by 45 degrees gets a rectangle of 14.14 x 14.14.
        engine::Vec2 corners[4] = {t.apply({0, 0}), t.apply({s.width, 0}), t.apply({0, s.height}),
                                   t.apply({s.width, s.height})};
        float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
        for (const engine::Vec2& p : corners) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        // Two decimals, worked out in double: 10.126 becomes 10.13.
        auto round2 = [](float v) { return std::round(static_cast<double>(v) * 100) / 100; };
        json e = {{"kind", kind},
                  {"name", n->getName()},
                  {"path", path},
                  {"rect", {round2(x0), round2(y0), round2(x1 - x0), round2(y1 - y0)}}};
        if (n->getTag() != -1) e["tag"] = n->getTag();
        if (auto* sprite = dynamic_cast<engine::Sprite*>(n))
            if (const engine::SpriteFrame* f = sprite->getSpriteFrame(); f && !f->getName().empty())
                e["frame"] = f->getName();
        // Points per unit of the node's own height on the screen.
        float scaleY = std::sqrt(t.c * t.c + t.d * t.d);

        // Null for a button without a title; the casts below then fail and the entry carries no
        // text.
        engine::Node* textNode = button ? button->getTitleLabel() : n;
        if (auto* mi = dynamic_cast<engine::MenuItemLabel*>(n)) textNode = mi->getLabel();
        // The label can have a scale of its own inside the button or item, so it is measured again
        // from the label's transform. The length of (c, d) ignores rotation: (0, 2) and (-2, 0)
        // both give 2.
        if (textNode && textNode != n)
            scaleY = std::sqrt(std::pow(textNode->nodeToWorldTransform().c, 2.0f) +
                               std::pow(textNode->nodeToWorldTransform().d, 2.0f));
        if (auto* l = dynamic_cast<engine::LabelBMFont*>(textNode); l && !l->getString().empty()) {
            e["text"] = l->getString();
            e["glyphHeight"] = round2(bmCapHeight(*l) * scaleY);
        } else if (auto* l = dynamic_cast<engine::LabelTTF*>(textNode);
                   l && !l->getString().empty()) {
            e["text"] = l->getString();
            // With ratio 0.72, font size 20 and scale 1.5, a capital is 21.6 high.
            e["glyphHeight"] = round2(ttfCapRatio(l->getFontName()) * l->getFontSize() * scaleY);
        } else if (auto* l = dynamic_cast<engine::LabelAtlas*>(textNode);
                   l && !l->getString().empty()) {
            e["text"] = l->getString();
            e["glyphHeight"] = round2(atlasCapHeight(*l) * scaleY);
        }
        if (button || item) {
            e["button"] = true;
            // Written only when false, so a pressable entry without "enabled" is enabled.
            if (button ? !button->isEnabled() : !item->isEnabled()) e["enabled"] = false;
        }
        out.push_back(std::move(e));
    }
};

}  // namespace

// A null root gives an empty array, not a JSON null.
json layoutOf(engine::Node* root) {
    Walker w;
    if (root) w.visit(root, "");
    return w.out;
}

}  // namespace headless
