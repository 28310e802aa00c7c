#pragma once
// Loads UI description files (docs/ui-files.md): a readable XML tree of nodes with positions
// relative to the parent or to screen edges, texts that are localization keys, member and
// handler names, and timelines. The root (and any node with class="...") is created through a
// ClassRegistry; the root's MemberAssigner, HandlerResolver and NodeLoadListener interfaces are
// called once the whole tree is built. A malformed file logs file, line and what is wrong and
// gives an empty result; nothing is bound then.

#include <functional>
#include <map>
#include <string>

#include "engine/scene/node.h"
#include "engine/ui/timeline.h"

namespace engine::ui {

using ClassFactory = std::function<RefPtr<Node>()>;

// Registered class name -> factory of the node that class="name" creates.
class ClassRegistry {
public:
    void registerClass(const std::string& name, ClassFactory factory) {
        factories_[name] = std::move(factory);
    }
    bool hasClass(const std::string& name) const { return factories_.count(name) != 0; }
    // Empty for an unknown name or a factory that made nothing.
    RefPtr<Node> create(const std::string& name) const;

private:
    std::map<std::string, ClassFactory> factories_;
};

// A loaded file: its root node and the animation manager of its timelines (always present when
// the root is).
struct UIDocument {
    RefPtr<Node> root;
    RefPtr<AnimationManager> animationManager;
    explicit operator bool() const { return static_cast<bool>(root); }
};

class UILoader {
public:
    explicit UILoader(const ClassRegistry& registry) : registry_(registry) {}

    // Reads the file through FileUtils.
    UIDocument loadFile(const std::string& fileName) const;
    // `fileName` only names the text in messages.
    UIDocument loadString(const std::string& xml, const std::string& fileName) const;

private:
    const ClassRegistry& registry_;
};

// Texts (text, title, placeholder attributes) pass through this hook; by default they stay as
// written. The game installs its localized-string lookup.
using TextTranslator = std::function<std::string(const std::string& key)>;
void setTextTranslator(TextTranslator translator);
std::string translateText(const std::string& key);

}  // namespace engine::ui
