#include "base/essential_assets.h"

#include <utility>

#include "engine/render/texture.h"

namespace base {
namespace {
std::function<void(const std::string&)>& handlerStore() {
    static std::function<void(const std::string&)> handler;
    return handler;
}
}  // namespace

void reportMissingAsset(const std::string& what) {
    if (const auto& handler = handlerStore()) handler(what);
}

void setMissingAssetHandler(std::function<void(const std::string&)> handler) {
    handlerStore() = std::move(handler);
    // A required picture is found broken only when it is first drawn; it then ends the game as
    // a missing one does. Others stay transparent after their log line.
    engine::Texture::setDecodeFailureHandler([](const engine::Texture& t) {
        if (t.isRequired()) reportMissingAsset(t.getName());
    });
}

}  // namespace base
