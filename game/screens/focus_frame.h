#pragma once
// The keyboard's mark: a bright frame with a dark rim around what the keys act on (a board cell,
// a button, a level on the map), readable on light and dark screens alike.

#include "engine/scene/node.h"

namespace screens {

class FocusFrame : public engine::Node {
public:
    enum class Look { Focus, Picked };

    static engine::RefPtr<FocusFrame> create();
    // A frame `size` large (the node's position is its lower-left corner).
    void setFrame(engine::Size size, Look look = Look::Focus);
    // Keeps the frame around `target` every frame while both run, hidden while the target is not
    // shown; none: stays where it was put.
    void follow(engine::RefPtr<engine::Node> target);

private:
    FocusFrame() = default;
    void placeAroundTarget();

    engine::RefPtr<engine::Node> target_;
};

// Whether the node and every ancestor are visible and it is in the running scene.
bool isShown(const engine::Node& node);

// The node's rectangle in world points: its content (a level item: its picture).
engine::Rect worldBox(const engine::Node& node);

}  // namespace screens
