#include "base/essential_assets.h"

#include <utility>

namespace game {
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
}

}  // namespace game
