#pragma once
// A sprite frame the code names is an essential asset (base/essential_assets.h): reported when
// no loaded sheet has it.

#include <string>

#include "engine/base/ref.h"
#include "engine/render/sprite_frame.h"

namespace ui {

// The named frame from the sprite-frame cache, its picture marked required (a picture that
// fails to decode then stops the game too); reported as missing when no loaded sheet has it.
engine::RefPtr<engine::SpriteFrame> requireSpriteFrame(const std::string& name);

}  // namespace ui
