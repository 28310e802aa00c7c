// The node types of UI files and their attributes (docs/ui-files.md lists them).
#include "node_builders.h"

#include <cstring>
#include <map>

#include "engine/nodes/clipping_node.h"
#include "engine/nodes/layer_color.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/progress_timer.h"
#include "engine/nodes/scale9_sprite.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/director.h"
#include "engine/scene/layer.h"
#include "engine/text/label_atlas.h"
#include "engine/text/label_bmfont.h"
#include "engine/text/label_ttf.h"
#include "engine/tiles/tmx_tiled_map.h"
#include "engine/ui/control_button.h"
#include "engine/ui/edit_box.h"
#include "engine/ui/menu.h"
#include "engine/ui/menu_item.h"
#include "engine/ui/scroll_view.h"

namespace engine::ui::detail {

using tinyxml2::XMLElement;

namespace {

// Tests the type for the builder table. A node of a derived class passes as well, and a null
// pointer gives false.
template <class T>
bool isA(Node* n) {
    return dynamic_cast<T*>(n) != nullptr;
}

bool noAttrs(Attrs&, Node*) {
    return true;
}

// With no value in the attribute, out keeps what the caller put there, so callers pass in the
// label's current alignment. An unknown word reports the element, the word and the attribute, and
// returns false.
bool parseHAlign(Attrs& a, const char* name, TextHAlignment& out) {
    std::string s;
    a.str(name, s);
    if (s.empty()) return true;
    if (s == "left")
        out = TextHAlignment::Left;
    else if (s == "center")
        out = TextHAlignment::Center;
    else if (s == "right")
        out = TextHAlignment::Right;
    else {
        a.context().error(a.element(), "%s: bad alignment '%s' for '%s'", a.element()->Name(),
                          s.c_str(), name);
        return false;
    }
    return true;
}

// --- Sprite ---

RefPtr<Node> createSprite(Attrs&) {
    return Sprite::create();
}

bool applySprite(Attrs& a, Node* n) {
    auto* s = static_cast<Sprite*>(n);
    std::string frame, blend;
    // The flips start from the sprite's present values, so an attribute left out of the file
    // changes nothing.
    bool flipX = s->isFlipX(), flipY = s->isFlipY();
    a.str("frame", frame);
    a.str("blend", blend);
    if (!a.boolean("flipX", flipX) || !a.boolean("flipY", flipY)) return false;
    // A picture that cannot be resolved does not fail the element: the sprite just keeps the frame
    // it has.
    if (!frame.empty())
        if (auto f = resolvePicture(a.context(), a.element(), frame)) s->setSpriteFrame(f);
    s->setFlipX(flipX);
    s->setFlipY(flipY);
    if (blend == "additive")
        s->setBlendMode(BlendMode::Additive);
    else if (!blend.empty() && blend != "alpha") {
        a.context().error(a.element(), "Sprite: bad blend '%s'", blend.c_str());
        return false;
    }
    return true;
}

// --- nine-slice and progress ---

RefPtr<Node> createScale9(Attrs& a) {
    std::string frame;
    float r[4] = {0, 0, 0, 0};
    a.str("frame", frame);
    if (!a.quad("capInsets", r)) return {};
    RefPtr<SpriteFrame> f = resolvePicture(a.context(), a.element(), frame);
    if (f)
        if (auto nine = Scale9Sprite::createWithSpriteFrame(f, Rect(r[0], r[1], r[2], r[3])))
            return nine;
    // Two cases end here. A missing frame attribute is a mistake in the file and stops with an
    // error. A frame that was named but could not be turned into a nine-slice gives a plain Node
    // in its place, so the rest of the screen can still be built.
    if (frame.empty())
        a.context().error(a.element(), "Scale9Sprite: needs a frame");
    else
        return Node::create();
    return {};
}

// The cast is checked because createScale9() may have returned a plain Node as placeholder. That
// one takes the size as its content size.
void resizeScale9(Node* n, Size s) {
    if (auto* nine = dynamic_cast<Scale9Sprite*>(n))
        nine->setPreferredSize(s);
    else
        n->setContentSize(s);
}

RefPtr<Node> createProgress(Attrs& a) {
    std::string frame;
    a.str("frame", frame);
    if (frame.empty()) {
        a.context().error(a.element(), "ProgressTimer: needs a frame");
        return {};
    }
    if (RefPtr<SpriteFrame> f = resolvePicture(a.context(), a.element(), frame))
        if (auto p = ProgressTimer::create(f)) return p;
    // The placeholder for a picture that cannot be had; applyProgress() has to cope with a node
    // that is not a ProgressTimer.
    return Node::create();
}

bool applyProgress(Attrs& a, Node* n) {
    // Null when createProgress() returned its placeholder. The attributes are still parsed and
    // checked before p is tested, so a bad type is reported whether or not the picture loaded.
    auto* p = dynamic_cast<ProgressTimer*>(n);
    std::string type;
    float pct = 0;
    Vec2 mid(0.5f, 0.5f), rate(1, 0);
    bool reverse = false;
    a.str("type", type);
    if (!a.number("percentage", pct) || !a.pair("midpoint", mid) ||
        !a.pair("barChangeRate", rate) || !a.boolean("reverse", reverse))
        return false;
    if (!type.empty() && type != "bar" && type != "radial") {
        a.context().error(a.element(), "ProgressTimer: bad type '%s'", type.c_str());
        return false;
    }
    if (!p) return true;  // the picture was missing; the placeholder takes nothing
    if (type == "bar") p->setType(ProgressType::Bar);
    if (type == "radial") p->setType(ProgressType::Radial);
    // The midpoint and the change rate are written only when the file gives them, so the timer's
    // own values survive. Direction and percentage are written in either case: left out, they
    // become false and 0.
    if (a.has("midpoint")) p->setMidpoint(mid);
    if (a.has("barChangeRate")) p->setBarChangeRate(rate);
    p->setReverseDirection(reverse);
    p->setPercentage(pct);
    return true;
}

// --- labels ---

RefPtr<Node> createBMFont(Attrs&) {
    return LabelBMFont::create();
}

bool applyBMFont(Attrs& a, Node* n) {
    auto* l = static_cast<LabelBMFont*>(n);
    // Reading the current values first means that an absent attribute writes back what the label
    // already had. The setters come after the parsing, so a bad width or alignment leaves the
    // label untouched.
    std::string text = l->getString(), font;
    float width = l->getWidth();
    TextHAlignment align = l->getAlignment();
    a.text("text", text);
    a.str("font", font);
    if (!a.number("width", width) || !parseHAlign(a, "align", align)) return false;
    if (!font.empty()) l->setFntFile(font);
    l->setWidth(width);
    l->setAlignment(align);
    l->setString(text);
    return true;
}

// Works like parseHAlign(), with top, center and bottom as the accepted words.
bool parseVAlign(Attrs& a, const char* name, TextVAlignment& out) {
    std::string s;
    a.str(name, s);
    if (s.empty()) return true;
    if (s == "top")
        out = TextVAlignment::Top;
    else if (s == "center")
        out = TextVAlignment::Center;
    else if (s == "bottom")
        out = TextVAlignment::Bottom;
    else {
        a.context().error(a.element(), "%s: bad alignment '%s' for '%s'", a.element()->Name(),
                          s.c_str(), name);
        return false;
    }
    return true;
}

RefPtr<Node> createTTF(Attrs&) {
    return LabelTTF::create();
}

bool applyTTF(Attrs& a, Node* n) {
    auto* l = static_cast<LabelTTF*>(n);
    std::string text = l->getString(), font = l->getFontName();
    float size = l->getFontSize();
    // The dimensions travel through a Vec2 because pair() fills one; they become a Size again when
    // they are set.
    Vec2 dims(l->getDimensions().width, l->getDimensions().height);
    TextHAlignment h = l->getHorizontalAlignment();
    TextVAlignment v = l->getVerticalAlignment();
    a.text("text", text);
    a.str("font", font);
    // As in applyBMFont(), a failure here returns before the first setter, so the label is not
    // left half changed.
    if (!a.fontSize("fontSize", size) || !a.pair("dimensions", dims) ||
        !parseHAlign(a, "align", h) || !parseVAlign(a, "valign", v))
        return false;
    l->setFontName(font);
    l->setFontSize(size);
    l->setDimensions(Size(dims.x, dims.y));
    l->setHorizontalAlignment(h);
    l->setVerticalAlignment(v);
    l->setString(text);
    return true;
}

// LabelAtlas::create() needs these values at once, so they are read here and the table entry has
// no attribute step of its own.
RefPtr<Node> createAtlas(Attrs& a) {
    std::string text, map, start;
    int w = 0, h = 0;
    a.text("text", text);
    a.str("charMap", map);
    a.str("startChar", start);
    if (!a.integer("itemWidth", w) || !a.integer("itemHeight", h)) return {};
    // size() counts bytes, so a startChar outside ASCII that takes two or more bytes in UTF-8 is
    // refused, just like an empty one.
    if (map.empty() || w <= 0 || h <= 0 || start.size() != 1) {
        a.context().error(
            a.element(),
            "LabelAtlas: needs charMap, itemWidth, itemHeight and a one-character startChar");
        return {};
    }
    // The cast keeps bytes above 127 positive where char is signed: byte 0xE9 is passed as 233,
    // not as -23.
    RefPtr<LabelAtlas> l =
        LabelAtlas::create(text, map, w, h, static_cast<unsigned char>(start[0]));
    // Wrong attributes are errors, but a character map that fails to load is only a warning, with
    // a plain Node taking the label's place.
    if (!l) {
        a.context().warn(a.element(), "LabelAtlas: character map '%s' cannot be loaded",
                         map.c_str());
        return Node::create();
    }
    return l;
}

// --- layers ---

RefPtr<Node> createNode(Attrs&) {
    return Node::create();
}
RefPtr<Node> createLayer(Attrs&) {
    return Layer::create();
}
RefPtr<Node> createLayerColor(Attrs&) {
    return LayerColor::create(Color4B(255, 255, 255, 255));
}

// --- menus ---

RefPtr<Node> createMenu(Attrs&) {
    return Menu::create();
}

bool applyMenu(Attrs& a, Node* n) {
    auto* m = static_cast<Menu*>(n);
    bool enabled = m->isEnabled();
    if (!a.boolean("enabled", enabled)) return false;
    m->setEnabled(enabled);
    return true;
}

// Also the last step of applyMenuItemSprite() and applyMenuItemLabel(), so enabled and onActivate
// work the same for the three kinds of item.
bool applyMenuItem(Attrs& a, Node* n) {
    auto* item = static_cast<MenuItem*>(n);
    bool enabled = item->isEnabled();
    std::string handler;
    a.str("onActivate", handler);
    if (!a.boolean("enabled", enabled)) return false;
    // The handler is only a name at this point, so it is queued in the context together with the
    // item. The RefPtr keeps the item alive for as long as the entry exists.
    if (!handler.empty()) a.context().menuHandlers.push_back({RefPtr<MenuItem>(item), handler});
    item->setEnabled(enabled);
    return true;
}

RefPtr<Node> createMenuItem(Attrs&) {
    return MenuItem::create();
}

RefPtr<Node> createMenuItemSprite(Attrs&) {
    // Made without a picture; applyMenuItemSprite() puts the images in.
    return MenuItemSprite::create(nullptr);
}

bool applyMenuItemSprite(Attrs& a, Node* n) {
    auto* item = static_cast<MenuItemSprite*>(n);
    const char* names[3] = {"normal", "selected", "disabled"};
    RefPtr<Node> images[3];
    for (int i = 0; i < 3; ++i) {
        std::string pic;
        a.str(names[i], pic);
        RefPtr<SpriteFrame> f = resolvePicture(a.context(), a.element(), pic);
        if (f) images[i] = Sprite::createWithSpriteFrame(f);
        // The checks below are for the normal picture only. A selected or disabled picture that
        // cannot be resolved leaves its image null, and the setter for it is skipped.
        if (i != 0) continue;
        // The item is nothing but its picture: without it there is no button to see or press,
        // and a screen that silently lost one is worse than a clear stop.
        if (!pic.empty() && !images[0]) {
            a.context().error(a.element(), "%s: its picture '%s' cannot be had",
                              a.element()->Name(), pic.c_str());
            return false;
        }
        // The mark goes on the normal picture's texture alone, for the reason given above. A frame
        // may have no texture, hence the second test.
        if (f && f->getTexture()) f->getTexture()->setRequired(true);
    }
    // The images are handed over after the loop, so an item whose normal picture fails does not
    // get some of its images.
    if (images[0]) item->setNormalImage(images[0]);
    if (images[1]) item->setSelectedImage(images[1]);
    if (images[2]) item->setDisabledImage(images[2]);
    return applyMenuItem(a, n);
}

RefPtr<Node> createMenuItemLabel(Attrs&) {
    return MenuItemLabel::create(nullptr);
}

bool applyMenuItemLabel(Attrs& a, Node* n) {
    auto* item = static_cast<MenuItemLabel*>(n);
    Color3B disabled = item->getDisabledColor();
    // The label does not come from an attribute: menuItemLabelChildren() builds it from the child
    // element.
    if (!a.color("disabledColor", disabled)) return false;
    item->setDisabledColor(disabled);
    return applyMenuItem(a, n);
}

// The one child element is the label.
bool menuItemLabelChildren(Context& ctx, const XMLElement* el, Node* n) {
    auto* item = static_cast<MenuItemLabel*>(n);
    const XMLElement* c = el->FirstChildElement();
    // Both no child and a second child are refused, since the item holds a single label.
    if (!c || c->NextSiblingElement()) {
        ctx.error(el, "MenuItemLabel: needs exactly one label element");
        return false;
    }
    // The item is switched on while the label goes in and is then set back. For a disabled item
    // the change to disabled therefore happens with the new label in place, not before there was
    // one.
    bool enabled = item->isEnabled();
    item->setEnabled(true);
    // No parent is passed, because setLabel() is what attaches the label to the item.
    RefPtr<Node> label = buildNode(ctx, c, nullptr);
    if (!label) return false;
    item->setLabel(label);
    item->setEnabled(enabled);
    return true;
}

// --- control button ---

RefPtr<Node> createButton(Attrs&) {
    return ControlButton::create();
}

bool applyButton(Attrs& a, Node* n) {
    auto* b = static_cast<ControlButton*>(n);
    struct StateAttrs {
        ControlState state;
        const char *title, *color, *font, *background;
    };
    // One row per state, so the loop below treats the three alike. A new state needs a row here
    // with its four attribute names.
    static const StateAttrs kStates[] = {
        {ControlState::Normal, "title", "titleColor", "font", "background"},
        {ControlState::Highlighted, "highlightedTitle", "highlightedTitleColor", "highlightedFont",
         "highlightedBackground"},
        {ControlState::Disabled, "disabledTitle", "disabledTitleColor", "disabledFont",
         "disabledBackground"},
    };
    for (const StateAttrs& s : kStates) {
        // has() tells an attribute written as empty from one left out. An empty highlightedTitle
        // gives that state a blank title, while without the attribute the button falls back to the
        // Normal title.
        if (a.has(s.title)) {
            std::string t;
            a.text(s.title, t);
            b->setTitleForState(t, s.state);
        }
        if (a.has(s.color)) {
            Color3B c;
            if (!a.color(s.color, c)) return false;
            b->setTitleColorForState(c, s.state);
        }
        if (a.has(s.font)) {
            std::string f;
            a.str(s.font, f);
            b->setTitleBMFontForState(f, s.state);
        }
        if (a.has(s.background)) {
            std::string bg;
            a.str(s.background, bg);
            b->setBackgroundFrameForState(bg, s.state);
        }
    }
    std::string ttf = b->getTitleTTF();
    float size = b->getTitleTTFSize();
    a.str("ttfFont", ttf);
    if (!a.fontSize("fontSize", size)) return false;
    // The font is set when either half is given, and the other half comes from the button:
    // fontSize 20 alone keeps the present font name.
    if (a.has("ttfFont") || a.has("fontSize")) b->setTitleTTF(ttf, size);
    float insets[4] = {0, 0, 0, 0};
    if (a.has("capInsets")) {
        if (!a.quad("capInsets", insets)) return false;
        b->setBackgroundCapInsets(Rect(insets[0], insets[1], insets[2], insets[3]));
    }
    // The -1 stands for margins not given. The test below looks at x alone, so margins of 0 and 0
    // are applied, while a negative x leaves both of the button's margins as they were.
    Vec2 margins(-1, -1);
    bool enabled = b->isEnabled(), zoom = b->getZoomOnTouchDown(), highlighted = false;
    if (!a.pair("margins", margins) || !a.boolean("enabled", enabled) ||
        !a.boolean("zoomOnTouchDown", zoom) || !a.boolean("highlighted", highlighted))
        return false;
    if (margins.x >= 0) b->setMargins(margins.x, margins.y);
    if (a.has("titleOffset")) {
        Vec2 offset;
        if (!a.pair("titleOffset", offset)) return false;
        b->setTitleOffset(offset);
    }
    if (a.has("titleScale")) {
        float scale = 1;
        if (!a.number("titleScale", scale) || !(scale > 0)) return false;
        b->setTitleScale(scale);
    }
    // The order matters. Disabling clears the highlight, and setHighlighted() reads the zoom flag
    // to decide whether to scale the button, so both have to be set before the highlight.
    b->setEnabled(enabled);
    b->setZoomOnTouchDown(zoom);
    // Shows the pressed look without a touch (galleries, screenshots).
    if (highlighted) b->setHighlighted(true);

    // The events a file can name a handler for. The drag events have no attribute here, so a
    // handler for them has to be added in code.
    static const std::pair<const char*, ControlEvent> kEvents[] = {
        {"onTouchDown", ControlEvent::TouchDown},
        {"onTouchUpInside", ControlEvent::TouchUpInside},
        {"onTouchUpOutside", ControlEvent::TouchUpOutside},
        {"onTouchCancel", ControlEvent::TouchCancel},
        {"onValueChanged", ControlEvent::ValueChanged},
    };
    for (auto& [attr, event] : kEvents) {
        std::string h;
        a.str(attr, h);
        // Like menu handlers, these are queued by name with a reference that keeps the button
        // alive.
        if (!h.empty()) a.context().controlHandlers.push_back({RefPtr<ControlButton>(b), event, h});
    }
    return true;
}

// The size given is a lower limit, not a fixed one: the button's layout still grows past it when
// the title and its margins need more room.
void resizeButton(Node* n, Size s) {
    static_cast<ControlButton*>(n)->setPreferredSize(s);
}

// --- scroll view ---

RefPtr<Node> createScrollView(Attrs&) {
    // The visible size of the screen serves as the view size until resizeScrollView() sets
    // another.
    return ScrollView::create(Director::getInstance().getVisibleSize());
}

bool applyScrollView(Attrs& a, Node* n) {
    auto* v = static_cast<ScrollView*>(n);
    std::string dir;
    bool bounce = v->isBounceable(), touch = v->isTouchEnabled(), clip = v->isClippingToBounds();
    a.str("direction", dir);
    if (!a.boolean("bounce", bounce) || !a.boolean("touch", touch) || !a.boolean("clip", clip))
        return false;
    // With no direction given, none of the branches runs and the view keeps the one it has.
    if (dir == "horizontal")
        v->setDirection(ScrollView::Direction::Horizontal);
    else if (dir == "vertical")
        v->setDirection(ScrollView::Direction::Vertical);
    else if (dir == "both")
        v->setDirection(ScrollView::Direction::Both);
    else if (!dir.empty()) {
        a.context().error(a.element(), "ScrollView: bad direction '%s'", dir.c_str());
        return false;
    }
    v->setBounceable(bounce);
    v->setTouchEnabled(touch);
    v->setClippingToBounds(clip);
    // The view has its size already (common attributes come first); percentages are of it.
    float w = v->getViewSize().width, h = v->getViewSize().height;
    // w and h start as the view's size, so a side left out matches the view: a view of 300 by 200
    // with only contentHeight 600 gets a container of 300 by 600. The two flags are there because
    // extent() needs somewhere to write them.
    bool hasW = false, hasH = false;
    if (!a.extent("contentWidth", Axis::X, v, w, hasW) ||
        !a.extent("contentHeight", Axis::Y, v, h, hasH))
        return false;
    v->setContainerSize(Size(w, h));
    Vec2 offset;
    // The offset is written even when the file has none, in which case it is a default Vec2.
    if (!a.pair("offset", offset)) return false;
    v->setContentOffset(offset);
    return true;
}

void resizeScrollView(Node* n, Size s) {
    auto* v = static_cast<ScrollView*>(n);
    v->setViewSize(s);
}

// The children go into the container and not into the view itself, so they move with the content
// when it scrolls.
bool scrollViewChildren(Context& ctx, const XMLElement* el, Node* n) {
    return buildChildren(ctx, el, static_cast<ScrollView*>(n)->getContainer());
}

// --- edit box ---

RefPtr<Node> createEditBox(Attrs&) {
    // A starting size, which resizeButton() can replace.
    return EditBox::create(Size(100, 24), "");
}

bool applyEditBox(Attrs& a, Node* n) {
    auto* b = static_cast<EditBox*>(n);
    // These start empty, not from the box. Background and font are skipped when empty, but text
    // and placeholder are written regardless, so leaving them out gives an empty box and no hint.
    std::string bg, text, hint, font;
    float size = b->getFontSize(), hintSize = -1;
    Color3B color = b->getFontColor(), hintColor{166, 166, 166};
    int maxLength = b->getMaxLength();
    a.str("background", bg);
    a.text("text", text);
    a.text("placeholder", hint);
    a.str("font", font);
    if (!a.fontSize("fontSize", size) || !a.fontSize("placeholderFontSize", hintSize) ||
        !a.color("fontColor", color) || !a.color("placeholderColor", hintColor) ||
        !a.integer("maxLength", maxLength))
        return false;
    if (!bg.empty()) b->setBackgroundFrameForState(bg, ControlState::Normal);
    if (!font.empty()) b->setFontName(font);
    b->setFontSize(size);
    b->setFontColor(color);
    b->setPlaceHolder(hint);
    // A hintSize still at -1 means none was given, and the placeholder then follows the text:
    // fontSize 18 alone makes both 18.
    b->setPlaceholderFontSize(hintSize > 0 ? hintSize : size);
    b->setPlaceholderFontColor(hintColor);
    b->setMaxLength(maxLength);
    b->setText(text);
    return true;
}

// --- clipping ---

RefPtr<Node> createClipping(Attrs&) {
    return ClippingNode::create();
}

bool applyClipping(Attrs& a, Node* n) {
    auto* c = static_cast<ClippingNode*>(n);
    bool inverted = c->isInverted();
    float threshold = c->getAlphaThreshold();
    // Both values start from the node's own settings, so an attribute left out keeps the present
    // one.
    if (!a.boolean("inverted", inverted) || !a.number("alphaThreshold", threshold)) return false;
    c->setInverted(inverted);
    c->setAlphaThreshold(threshold);
    return true;
}

// <stencil> holds the one stencil node; every other child element is content.
bool clippingChildren(Context& ctx, const XMLElement* el, Node* n) {
    auto* clip = static_cast<ClippingNode*>(n);
    for (const XMLElement* c = el->FirstChildElement(); c; c = c->NextSiblingElement()) {
        if (std::strcmp(c->Name(), "stencil") == 0) {
            const XMLElement* s = c->FirstChildElement();
            // The wrapper is not a node itself, so attributes on it would have no effect. They are
            // refused with an error instead of being silently dropped.
            if (!s || s->NextSiblingElement() || c->FirstAttribute()) {
                ctx.error(c, "stencil: needs exactly one node and no attributes");
                return false;
            }
            RefPtr<Node> stencil = buildNode(ctx, s, clip);
            if (!stencil) return false;
            // Built as a child so positions resolve against the clipping node; it belongs in the
            // stencil.
            clip->removeChild(stencil.get(), false);
            // The local RefPtr holds the node between removeChild() and this call, when it has
            // neither a parent nor a stencil owner.
            clip->setStencil(stencil);
            continue;
        }
        // The first child that fails ends the loop and fails the whole element. Children built
        // before it are already attached to the clipping node.
        if (!buildNode(ctx, c, clip)) return false;
    }
    return true;
}

// --- file-based nodes ---

RefPtr<Node> createParticles(Attrs& a) {
    std::string file;
    a.str("file", file);
    // A missing file attribute is an error and gives null. A file that is named but does not load
    // gives a warning and a plain Node, so one lost effect does not stop the screen.
    if (file.empty()) {
        a.context().error(a.element(), "ParticleSystem: needs a file");
        return {};
    }
    if (auto p = ParticleSystem::create(file)) return p;
    a.context().warn(a.element(), "ParticleSystem: '%s' cannot be loaded", file.c_str());
    return Node::create();
}

RefPtr<Node> createTileMap(Attrs& a) {
    std::string file;
    a.str("file", file);
    if (file.empty()) {
        a.context().error(a.element(), "TMXTiledMap: needs a file");
        return {};
    }
    // Follows the same rule as createParticles(): no name is an error, a map that fails to load
    // becomes an empty Node with a warning.
    if (auto m = TMXTiledMap::create(file)) return m;
    a.context().warn(a.element(), "TMXTiledMap: '%s' cannot be loaded", file.c_str());
    return Node::create();
}

// The table is filled once, on the first call, and is const from then on. C++ makes that first
// initialisation of a local static thread-safe. To add an element type, write its create and apply
// functions and give it an entry here under the name used in the file.
const std::map<std::string, NodeBuilder>& builders() {
    static const std::map<std::string, NodeBuilder> table = [] {
        std::map<std::string, NodeBuilder> t;
        t["Node"] = {createNode, isA<Node>, noAttrs, true};
        t["Layer"] = {createLayer, isA<Layer>, noAttrs, true};
        t["LayerColor"] = {createLayerColor, isA<LayerColor>, noAttrs, true};
        t["Sprite"] = {createSprite, isA<Sprite>, applySprite};
        t["LabelBMFont"] = {createBMFont, isA<LabelBMFont>, applyBMFont};
        // The entry names Scale9Sprite, yet createScale9() can return a plain Node, which is why
        // resizeScale9() checks the type where resizeButton() does not.
        t["Scale9Sprite"] = {createScale9, isA<Scale9Sprite>, noAttrs, true, resizeScale9};
        t["ProgressTimer"] = {createProgress, isA<ProgressTimer>, applyProgress};
        t["LabelTTF"] = {createTTF, isA<LabelTTF>, applyTTF};
        t["LabelAtlas"] = {createAtlas, isA<LabelAtlas>, noAttrs};
        t["Menu"] = {createMenu, isA<Menu>, applyMenu, true};
        t["MenuItem"] = {createMenuItem, isA<MenuItem>, applyMenuItem, true};
        t["MenuItemImage"] = {createMenuItemSprite, isA<MenuItemSprite>, applyMenuItemSprite};
        // Copies the finished entry, so it has to stay below the MenuItemImage line. Assigned
        // earlier, operator[] would copy an empty builder.
        t["MenuItemSprite"] = t["MenuItemImage"];
        // The nullptr fills the resize slot, which this type has no function for, so that the
        // children function lands in the last slot. ClippingNode does the same.
        t["MenuItemLabel"] = {
            createMenuItemLabel,  isA<MenuItemLabel>, applyMenuItemLabel, false, nullptr,
            menuItemLabelChildren};
        t["ControlButton"] = {createButton, isA<ControlButton>, applyButton, true, resizeButton};
        t["ScrollView"] = {createScrollView, isA<ScrollView>,   applyScrollView, true,
                           resizeScrollView, scrollViewChildren};
        // Shares resizeButton(), whose unchecked cast needs EditBox to derive from ControlButton.
        t["EditBox"] = {createEditBox, isA<EditBox>, applyEditBox, true, resizeButton};
        t["ClippingNode"] = {createClipping, isA<ClippingNode>, applyClipping,
                             true,           nullptr,           clippingChildren};
        t["ParticleSystem"] = {createParticles, isA<ParticleSystem>, noAttrs};
        t["TMXTiledMap"] = {createTileMap, isA<TMXTiledMap>, noAttrs};
        return t;
    }();
    return table;
}

}  // namespace

// The name must match exactly, including case, and an unknown type gives null, which the caller
// has to test for. The pointer leads into the static table, so it stays valid after the call and
// must not be deleted.
const NodeBuilder* findBuilder(const std::string& type) {
    auto it = builders().find(type);
    return it == builders().end() ? nullptr : &it->second;
}

}  // namespace engine::ui::detail
