#pragma once
// What a class created from a UI file implements to receive its named nodes and handlers, and
// helpers that make the implementation a few lines:
//
//   bool MainScene::assignMember(const std::string& name, engine::Node* node) {
//       return bindMember(name, node, "menu", menu_) || bindMember(name, node, "lbStart",
//       lbStart_);
//   }
//   engine::MenuCallback MainScene::resolveMenuHandler(const std::string& name) {
//       return bindMenuHandler(name, "onMenuClicked", this, &MainScene::onMenuClicked);
//   }

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include "engine/base/log.h"
#include "engine/scene/node.h"
#include "engine/ui/control_button.h"
#include "engine/ui/menu_item.h"

namespace engine::ui {

// Receives every node of the file that carries member="name".
class MemberAssigner {
public:
    virtual ~MemberAssigner() = default;
    // True when the member was taken; false for a name the class does not know or a node of
    // the wrong kind.
    virtual bool assignMember(const std::string& name, Node* node) = 0;
};

// Turns handler names of the file (onActivate, onTouchUpInside ...) into callables; an empty
// function leaves the item or button without that handler.
class HandlerResolver {
public:
    virtual ~HandlerResolver() = default;
    virtual MenuCallback resolveMenuHandler(const std::string& name) { return {}; }
    virtual ControlHandler resolveControlHandler(const std::string& name) { return {}; }
};

// Told once the whole file is built and every member and handler is bound.
class NodeLoadListener {
public:
    virtual ~NodeLoadListener() = default;
    virtual void onNodeLoaded() = 0;
};

// "LabelBMFont" for engine::LabelBMFont: the kind named in the wrong-kind report.
template <class T>
std::string kindName() {
    int status = 0;
    char* d = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && d) ? d : typeid(T).name();
    std::free(d);
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// Logs the report of a member whose node is of another kind.
inline void reportWrongKind(const std::string& member, const std::string& kind) {
    ELOGE("UI", "assert: member '%s' is not a %s", member.c_str(), kind.c_str());
}

// Binds `node` to `member` when `name` is `memberName` and the node is a T. A node of another
// kind is reported and leaves the member empty. True only when the member was bound.
template <class T>
bool bindMember(const std::string& name, Node* node, const char* memberName, RefPtr<T>& member) {
    if (name != memberName) return false;
    T* typed = dynamic_cast<T*>(node);
    if (!typed) {
        reportWrongKind(name, kindName<T>());
        member.reset();
        return false;
    }
    member = typed;
    return true;
}

// A menu handler calling obj->fn(sender) when `name` is `handlerName`; empty otherwise.
template <class C>
MenuCallback bindMenuHandler(const std::string& name, const char* handlerName, C* obj,
                             void (C::*fn)(Node*)) {
    if (name != handlerName) return {};
    return [obj, fn](Node* sender) { (obj->*fn)(sender); };
}

// A control handler calling obj->fn(sender, event) when `name` is `handlerName`.
template <class C>
ControlHandler bindControlHandler(const std::string& name, const char* handlerName, C* obj,
                                  void (C::*fn)(Node*, ControlEvent)) {
    if (name != handlerName) return {};
    return [obj, fn](Node* sender, ControlEvent e) { (obj->*fn)(sender, e); };
}

}  // namespace engine::ui
