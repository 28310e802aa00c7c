#pragma once
// Sets the text of whichever label kind a UI file put at a place (bitmap font, system font or
// character map); nothing for other nodes.

#include <string>

namespace engine {
class Node;
}

namespace base {

void setLabelString(engine::Node* node, const std::string& text);
// printf-style convenience for the game's "%d" and "%d/%d" texts.
void setLabelFormat(engine::Node* node, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace base
