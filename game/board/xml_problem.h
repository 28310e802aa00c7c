#pragma once
// What is wrong with an XML file, in words a level author can act on (tinyxml2's own text names
// its enum values and internals).

#include <string>

namespace tinyxml2 {
class XMLDocument;
}

namespace board {

// For a document whose Parse() failed.
std::string xmlProblem(const tinyxml2::XMLDocument& doc);

}  // namespace board
