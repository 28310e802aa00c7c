/*
 * Fetches sprite frames by name and passes word of anything missing to one replaceable handler.
 */
#include "shell/essential_assets.h"

#include "engine/base/log.h"
#include "engine/render/sprite_frame_cache.h"

namespace game {
namespace {
std::function<void(const std::string&)>& handlerStore() {
    static std::function<void(const std::string&)> handler;
    return handler;
}
}  // namespace

void reportMissingAsset(const std::string& what) {
    // Without a handler this is silent, so callers log the cause first.
    if (const auto& handler = handlerStore()) handler(what);
}

void setMissingAssetHandler(std::function<void(const std::string&)> handler) {
    handlerStore() = std::move(handler);
}

engine::RefPtr<engine::SpriteFrame> requireSpriteFrame(const std::string& name) {
    engine::RefPtr<engine::SpriteFrame> frame =
        engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!frame) {
        ELOGE("Assets", "sprite frame '%s' is in no loaded sheet", name.c_str());
        reportMissingAsset("sprite frame " + name);
    }
    // Still null after a report: a caller has to cope with that whenever the handler returns.
    return frame;
}

}  // namespace game
