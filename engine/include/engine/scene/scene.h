#pragma once
// A scene is the root of what the Director runs. Its anchor does not count for positioning and
// it covers the visible area.

#include "engine/scene/node.h"

namespace engine {

class Scene : public Node {
public:
    static RefPtr<Scene> create();

protected:
    Scene();
};

}  // namespace engine
