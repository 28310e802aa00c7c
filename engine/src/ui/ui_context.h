#pragma once
// Private to the UI loader: the state of one load, attribute access that remembers what was
// read (so unknown attributes are caught), and the value syntax of the format.

#include <tinyxml2.h>

#include <set>
#include <string>
#include <vector>

#include "engine/render/sprite_frame.h"
#include "engine/scene/node.h"
#include "engine/ui/control_button.h"
#include "engine/ui/menu_item.h"
#include "engine/ui/ui_loader.h"

namespace engine::ui::detail {

enum class Axis { X, Y };

struct PendingMenuHandler {
    RefPtr<MenuItem> item;
    std::string name;
};

struct PendingControlHandler {
    RefPtr<ControlButton> button;
    ControlEvent event;
    std::string name;
};

struct Context {
    std::string file;
    const ClassRegistry* registry = nullptr;
    bool failed = false;
    Node* root = nullptr;
    Size screen;
    float insetTop = 0, insetBottom = 0;  // the screen's safe-area insets, in points
    std::vector<std::pair<std::string, RefPtr<Node>>> members;
    std::vector<PendingMenuHandler> menuHandlers;
    std::vector<PendingControlHandler> controlHandlers;
    // Nodes made through the registry other than the root, told when loading is done.
    std::vector<RefPtr<Node>> classNodes;
    RefPtr<AnimationManager> animations;

    // Logs "UI: file:line: message" once and marks the load as failed.
    void error(const tinyxml2::XMLElement* el, const char* fmt, ...)
        __attribute__((format(printf, 3, 4)));
    void warn(const tinyxml2::XMLElement* el, const char* fmt, ...)
        __attribute__((format(printf, 3, 4)));
};

// Reads attributes of one element; every read marks the attribute as known.
class Attrs {
public:
    Attrs(Context& ctx, const tinyxml2::XMLElement* el) : ctx_(ctx), el_(el) {}

    const tinyxml2::XMLElement* element() const { return el_; }
    Context& context() { return ctx_; }
    bool has(const char* name) const { return el_->Attribute(name) != nullptr; }
    // nullptr when absent.
    const char* raw(const char* name);
    // Each returns false after logging an error when the attribute is present but malformed;
    // an absent attribute leaves `out` alone and returns true.
    bool str(const char* name, std::string& out);
    // A text attribute, translated.
    bool text(const char* name, std::string& out);
    bool number(const char* name, float& out);
    // A TrueType size in points: above 0, at most LabelTTF::kMaxFontSize.
    bool fontSize(const char* name, float& out);
    bool integer(const char* name, int& out);
    bool boolean(const char* name, bool& out);
    bool color(const char* name, Color3B& out);
    bool pair(const char* name, Vec2& out);
    // "a" or "a,b": one value gives both.
    bool scalePair(const char* name, Vec2& out);
    bool quad(const char* name, float out[4]);
    // Position and size expressions against the parent's box (see docs/ui-files.md).
    bool coordinate(const char* name, Axis axis, const Node* parent, float& out, bool& present);
    bool extent(const char* name, Axis axis, const Node* parent, float& out, bool& present);
    // Reports the first attribute nobody read.
    bool checkAllRead();

private:
    bool bad(const char* name, const char* value, const char* what);

    Context& ctx_;
    const tinyxml2::XMLElement* el_;
    std::set<std::string> read_;
};

// A picture: a sprite-frame name of a loaded sheet, else a picture file. Empty when neither
// exists (with a warning naming the element).
RefPtr<SpriteFrame> resolvePicture(Context& ctx, const tinyxml2::XMLElement* el,
                                   const std::string& name);

// Builds the node of one element and its subtree; nullptr after an error.
RefPtr<Node> buildNode(Context& ctx, const tinyxml2::XMLElement* el, Node* parent);
// Adds the children elements of `el` to `node`; false after an error.
bool buildChildren(Context& ctx, const tinyxml2::XMLElement* el, Node* node);

}  // namespace engine::ui::detail
