#pragma once
// Private to the UI loader: how each node type of the format is created and configured.

#include <string>

#include "ui_context.h"

namespace engine::ui::detail {

struct NodeBuilder {
    // A fresh node of the type when the element names no class; may read creation attributes.
    // nullptr after an error was reported.
    RefPtr<Node> (*create)(Attrs& a) = nullptr;
    // Whether a node made through the class registry is of this type.
    bool (*isKind)(Node* n) = nullptr;
    // Reads the type's own attributes; false after an error.
    bool (*apply)(Attrs& a, Node* n) = nullptr;
    // Takes width / height; resize applies them (nullptr: the content size).
    bool sized = false;
    void (*resize)(Node* n, Size s) = nullptr;
    // Builds the child elements (nullptr: every child element is an ordinary child node).
    bool (*children)(Context& ctx, const tinyxml2::XMLElement* el, Node* n) = nullptr;
};

// nullptr for an unknown type name.
const NodeBuilder* findBuilder(const std::string& type);

}  // namespace engine::ui::detail
