#pragma once
// What the running screen shows, as data: every visible node that draws something, with its
// rectangle on the screen, its text and the height of its capitals, and whether a touch can press
// it. Lets a test or a script check a layout at any screen size without reading pixels.

#include <nlohmann/json.hpp>

namespace engine {
class Node;
}

namespace headless {

// One JSON array, in drawing order, of {"kind", "name", "path", "rect": [x, y, w, h], "tag",
// "text", "glyphHeight", "button", "enabled"} for the visible drawing nodes under `root`
// (see docs/headless.md). Rectangles are in design points, origin at the lower-left screen corner.
nlohmann::json layoutOf(engine::Node* root);

}  // namespace headless
