// Attribute values of UI files: numbers, booleans, colours, pairs and the position expressions
// ("50%", "right-40", "top-40", "screen:top-40", "top-40-insetTop").
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/log.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture.h"
#include "engine/text/label_ttf.h"
#include "ui_context.h"

namespace engine::ui::detail {

namespace {

// Messages longer than 511 characters are cut; vsnprintf always ends buf with a zero, so the
// returned string is well formed either way.
std::string vformat(const char* fmt, va_list ap) {
    char buf[512];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    return buf;
}

// A whole-string float; false for trailing junk, empty text or inf/nan.
bool parseFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    if (end == s.c_str()) return false;
    while (*end && std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (*end || !std::isfinite(v)) return false;
    // Written only on success, so a caller can pass in a variable holding a default and keep it
    // when the text is malformed.
    out = v;
    return true;
}

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// Empty parts are kept: "1,,2" gives three parts and "" gives one. Callers then see a wrong count
// or an empty part that parseFloat refuses, instead of a silently shortened list.
std::vector<std::string> splitComma(const std::string& s) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t c = s.find(',', start);
        parts.push_back(
            trim(s.substr(start, c == std::string::npos ? std::string::npos : c - start)));
        if (c == std::string::npos) break;
        start = c + 1;
    }
    return parts;
}

// Sum of terms: numbers, percentages of the reference length and edge words. Edge words are
// only allowed in positions (allowEdges).
struct Expr {
    bool screen = false;
    float constant = 0;
    // Percentages and edge words as a share of the reference length: "right" counts 1, "center"
    // 0.5, "25%" 0.25.
    float fraction = 0;
    // Counts of the insetTop and insetBottom words, signed.
    float insetTops = 0, insetBottoms = 0;
};

// Reads signed terms from left to right and adds each to the field of e it belongs to; the axis
// decides which edge words exist. "top-40-insetTop" on the Y axis ends with fraction 1, constant
// -40 and insetTops -1. When false is returned, e may be partly filled.
bool parseExpr(const std::string& text, Axis axis, bool allowEdges, Expr& e) {
    std::string s = trim(text);
    if (s.rfind("screen:", 0) == 0) {
        e.screen = true;
        s = trim(s.substr(7));
    }
    if (s.empty()) return false;
    size_t i = 0;
    bool first = true;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        float sign = 1;
        // Only the first term may go without a sign: "50% 10" is refused at its second term.
        if (s[i] == '+' || s[i] == '-') {
            sign = s[i] == '-' ? -1.0f : 1.0f;
            ++i;
            while (i < s.size() && s[i] == ' ') ++i;
        } else if (!first) {
            return false;
        }
        if (i >= s.size()) return false;
        if (std::isalpha(static_cast<unsigned char>(s[i]))) {
            size_t j = i;
            while (j < s.size() && std::isalpha(static_cast<unsigned char>(s[j]))) ++j;
            std::string word = s.substr(i, j - i);
            i = j;
            if (!allowEdges) return false;
            // The inset words are only counted here, because their lengths sit in the Context,
            // which this function does not get; coordinate() turns the counts into points.
            if (axis == Axis::Y && (word == "insetTop" || word == "insetBottom")) {
                (word == "insetTop" ? e.insetTops : e.insetBottoms) += sign;
                first = false;
                while (i < s.size() && s[i] == ' ') ++i;
                continue;
            }
            float f;
            if (word == "center")
                f = 0.5f;
            else if (axis == Axis::X && word == "left")
                f = 0;
            else if (axis == Axis::X && word == "right")
                f = 1;
            else if (axis == Axis::Y && word == "bottom")
                f = 0;
            else if (axis == Axis::Y && word == "top")
                f = 1;
            else
                return false;
            e.fraction += sign * f;
        } else {
            size_t j = i;
            // Digits and dots only, so a following sign starts a new term and exponents are not
            // accepted. "1.2.3" is collected whole and then refused by parseFloat.
            while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.'))
                ++j;
            float v;
            if (j == i || !parseFloat(s.substr(i, j - i), v)) return false;
            i = j;
            if (i < s.size() && s[i] == '%') {
                e.fraction += sign * v / 100.0f;
                ++i;
            } else {
                e.constant += sign * v;
            }
        }
        first = false;
        while (i < s.size() && s[i] == ' ') ++i;
    }
    return true;
}

// Parent -> root transform; the root's space is the screen's.
AffineTransform toRoot(const Node* parent) {
    AffineTransform t;
    // Each ancestor's transform goes in front, so a point passes through the parent's first and
    // the root's last. The chain up to the root must already be linked, which buildWith ensures by
    // attaching a node before building its children.
    for (const Node* n = parent; n; n = n->getParent()) t = n->nodeToParentTransform() * t;
    return t;
}

}  // namespace

void Context::error(const tinyxml2::XMLElement* el, const char* fmt, ...) {
    // The first error wins: later ones are dropped, and failed stays set for the rest of the load.
    if (failed) return;
    failed = true;
    va_list ap;
    va_start(ap, fmt);
    std::string msg = vformat(fmt, ap);
    va_end(ap);
    ELOGE("UI", "%s:%d: %s", file.c_str(), el ? el->GetLineNum() : 0, msg.c_str());
}

void Context::warn(const tinyxml2::XMLElement* el, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string msg = vformat(fmt, ap);
    va_end(ap);
    ELOGW("UI", "%s:%d: %s", file.c_str(), el ? el->GetLineNum() : 0, msg.c_str());
}

const char* Attrs::raw(const char* name) {
    // The name is noted even when the attribute is absent, which is harmless: checkAllRead() asks
    // only about attributes the element really has.
    read_.insert(name);
    return el_->Attribute(name);
}

bool Attrs::bad(const char* name, const char* value, const char* what) {
    ctx_.error(el_, "%s: bad %s '%s' for '%s'", el_->Name(), what, value, name);
    return false;
}

bool Attrs::str(const char* name, std::string& out) {
    if (const char* v = raw(name)) out = v;
    return true;
}

bool Attrs::text(const char* name, std::string& out) {
    if (const char* v = raw(name)) out = translateText(v);
    return true;
}

bool Attrs::number(const char* name, float& out) {
    const char* v = raw(name);
    if (!v) return true;
    if (!parseFloat(trim(v), out)) return bad(name, v, "number");
    return true;
}

bool Attrs::fontSize(const char* name, float& out) {
    const char* v = raw(name);
    if (!v) return true;
    float size = 0;
    // Checked through a local, so a size out of range never reaches out.
    if (!parseFloat(trim(v), size) || size <= 0 || size > LabelTTF::kMaxFontSize)
        return bad(name, v, "font size (above 0, at most 512)");
    out = size;
    return true;
}

bool Attrs::integer(const char* name, int& out) {
    const char* v = raw(name);
    if (!v) return true;
    std::string s = trim(v);
    char* end = nullptr;
    long n = std::strtol(s.c_str(), &end, 10);
    // The empty test is needed because strtol leaves end at the closing zero of an empty string,
    // which looks like a complete read. The bounds are symmetric, so -2147483648 is refused
    // although an int can hold it.
    if (s.empty() || *end || n < -2147483647L || n > 2147483647L) return bad(name, v, "integer");
    out = static_cast<int>(n);
    return true;
}

bool Attrs::boolean(const char* name, bool& out) {
    const char* v = raw(name);
    if (!v) return true;
    std::string s = trim(v);
    if (s == "true" || s == "yes" || s == "1")
        out = true;
    else if (s == "false" || s == "no" || s == "0")
        out = false;
    else
        return bad(name, v, "boolean");
    return true;
}

bool Attrs::color(const char* name, Color3B& out) {
    const char* v = raw(name);
    if (!v) return true;
    std::string s = trim(v);
    if (!s.empty() && s[0] == '#') {
        if (s.size() != 7) return bad(name, v, "colour");
        // strtoul would take a sign or stop early at a bad digit, so all six characters are
        // checked first.
        for (size_t i = 1; i < 7; ++i)
            if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return bad(name, v, "colour");
        unsigned long n = std::strtoul(s.c_str() + 1, nullptr, 16);
        // "#FF8000" gives n = 0xFF8000; the shifts and the cuts to eight bits leave 255, 128 and
        // 0.
        out = Color3B{static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                      static_cast<uint8_t>(n)};
        return true;
    }
    auto parts = splitComma(s);
    if (parts.size() != 3) return bad(name, v, "colour");
    uint8_t c[3];
    for (int i = 0; i < 3; ++i) {
        float f;
        // The range is checked before the cast, which is undefined for a float that does not fit;
        // "12.5" is refused rather than rounded.
        if (!parseFloat(parts[i], f) || f < 0 || f > 255 || f != std::floor(f))
            return bad(name, v, "colour");
        c[i] = static_cast<uint8_t>(f);
    }
    out = Color3B{c[0], c[1], c[2]};
    return true;
}

bool Attrs::pair(const char* name, Vec2& out) {
    const char* v = raw(name);
    if (!v) return true;
    auto parts = splitComma(v);
    Vec2 p;
    if (parts.size() != 2 || !parseFloat(parts[0], p.x) || !parseFloat(parts[1], p.y))
        return bad(name, v, "pair");
    out = p;
    return true;
}

bool Attrs::scalePair(const char* name, Vec2& out) {
    const char* v = raw(name);
    if (!v) return true;
    auto parts = splitComma(v);
    Vec2 p;
    // A lone value serves both axes: "2" gives (2, 2). If it is not a number, the count check
    // below reports it.
    if (parts.size() == 1 && parseFloat(parts[0], p.x)) {
        out = Vec2(p.x, p.x);
        return true;
    }
    if (parts.size() != 2 || !parseFloat(parts[0], p.x) || !parseFloat(parts[1], p.y))
        return bad(name, v, "number");
    out = p;
    return true;
}

bool Attrs::quad(const char* name, float out[4]) {
    const char* v = raw(name);
    if (!v) return true;
    auto parts = splitComma(v);
    float q[4];
    if (parts.size() != 4) return bad(name, v, "four numbers");
    for (int i = 0; i < 4; ++i)
        if (!parseFloat(parts[i], q[i])) return bad(name, v, "four numbers");
    // Copied only after all four have parsed, so a bad last number leaves out untouched.
    for (int i = 0; i < 4; ++i) out[i] = q[i];
    return true;
}

bool Attrs::coordinate(const char* name, Axis axis, const Node* parent, float& out, bool& present) {
    const char* v = raw(name);
    present = v != nullptr;
    if (!v) return true;
    Expr e;
    if (!parseExpr(v, axis, true, e)) return bad(name, v, "position");
    // With insetTop 20, "top-40-insetTop" gets the constant -40 - 20 = -60, which in a box 480
    // high comes to 420.
    e.constant += e.insetTops * ctx_.insetTop + e.insetBottoms * ctx_.insetBottom;
    if (!e.screen) {
        Size box = parent ? parent->getContentSize() : ctx_.screen;
        out = e.constant + e.fraction * (axis == Axis::X ? box.width : box.height);
        return true;
    }
    // The position is worked out on the screen, then carried back through the inverse of all
    // ancestors' transforms. On a screen 320 wide, "screen:right-40" is 280; under an unscaled
    // parent whose origin is at x = 100 that becomes 180.
    float onScreen =
        e.constant + e.fraction * (axis == Axis::X ? ctx_.screen.width : ctx_.screen.height);
    if (!parent) {
        out = onScreen;
        return true;
    }
    // Axis-aligned parents only: the other coordinate does not matter then.
    Vec2 local =
        toRoot(parent).inverted().apply(axis == Axis::X ? Vec2(onScreen, 0) : Vec2(0, onScreen));
    out = axis == Axis::X ? local.x : local.y;
    return true;
}

bool Attrs::extent(const char* name, Axis axis, const Node* parent, float& out, bool& present) {
    const char* v = raw(name);
    present = v != nullptr;
    if (!v) return true;
    Expr e;
    // Passing false forbids edge words: "100%-20" is a size, 300 in a box 320 wide, but "right" is
    // not.
    if (!parseExpr(v, axis, false, e)) return bad(name, v, "size");
    Size box = (e.screen || !parent) ? ctx_.screen : parent->getContentSize();
    out = e.constant + e.fraction * (axis == Axis::X ? box.width : box.height);
    // A well-formed expression can still come out negative, such as "100%-400" in a box 320 wide,
    // so this can be tested only on the result. Zero is allowed.
    if (out < 0) return bad(name, v, "size");
    return true;
}

bool Attrs::checkAllRead() {
    // Must run after the last read of the element, or attributes still to be read would be
    // reported as unknown.
    for (const tinyxml2::XMLAttribute* a = el_->FirstAttribute(); a; a = a->Next()) {
        if (!read_.count(a->Name())) {
            ctx_.error(el_, "%s: unknown attribute '%s'", el_->Name(), a->Name());
            return false;
        }
    }
    return true;
}

RefPtr<SpriteFrame> resolvePicture(Context& ctx, const tinyxml2::XMLElement* el,
                                   const std::string& name) {
    if (name.empty()) return {};
    // Frames of loaded sheets come first, so a frame hides a picture file of the same name.
    if (auto f = SpriteFrameCache::getInstance().getSpriteFrameByName(name)) return f;
    if (auto t = TextureCache::getInstance().addImage(name))
        return SpriteFrame::createWithTexture(t, name);
    // The load goes on after this, so callers have to cope with an empty result.
    ctx.warn(el, "%s: no sprite frame or picture '%s'", el->Name(), name.c_str());
    return {};
}

}  // namespace engine::ui::detail
