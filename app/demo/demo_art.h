#pragma once
// Pictures for the demo scene, drawn in code (the demo must not depend on the asset tree).

#include "engine/render/texture.h"

namespace demo {

// A sheet of six 70 x 70 pixel pieces (one colour and silhouette each) registered with the
// SpriteFrameCache as "demo_piece_1.png" .. "demo_piece_6.png"; returns the sheet texture.
engine::RefPtr<engine::Texture> makePieceSheet();
// A white disc of the given diameter in pixels with a soft edge (stencils, glows).
engine::RefPtr<engine::Texture> makeDisc(int diameter, float softness);
// A white rounded rectangle in pixels.
engine::RefPtr<engine::Texture> makeRoundedRect(int width, int height, int radius);

}  // namespace demo
