#include "ui/required_frame.h"

#include "base/essential_assets.h"
#include "engine/base/log.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture.h"

namespace ui {

engine::RefPtr<engine::SpriteFrame> requireSpriteFrame(const std::string& name) {
    engine::RefPtr<engine::SpriteFrame> frame =
        engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!frame) {
        ELOGE("Assets", "sprite frame '%s' is in no loaded sheet", name.c_str());
        base::reportMissingAsset("sprite frame " + name);
    } else if (frame->getTexture()) {
        frame->getTexture()->setRequired(true);
    }
    return frame;
}

}  // namespace ui
