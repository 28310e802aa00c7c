#pragma once
// The engine's demo scene, shown by ./play until the game's own screens exist: a board of
// sprites from one sheet, labels, an additive glow, a clipped panel and an inverted spotlight.

#include "engine/scene/scene.h"

namespace demo {

engine::RefPtr<engine::Scene> createDemoScene();

}  // namespace demo
