#pragma once
// The engine's demo scene, shown by ./play until the game's own screens exist.

#include "engine/scene.h"

namespace demo {

engine::RefPtr<engine::Scene> createDemoScene();

}  // namespace demo
