#include "online/get_coins_layout.h"

#include "online/checkin_layer.h"

namespace online {

using engine::RefPtr;

namespace {
constexpr int kHiddenTag = 5;
}  // namespace

RefPtr<GetCoinsLayout> GetCoinsLayout::create() {
    return RefPtr<GetCoinsLayout>(new GetCoinsLayout());
}

RefPtr<GetCoinsLayout> GetCoinsLayout::getLayer() {
    return GetCoinsLayoutLoader::load();
}

bool GetCoinsLayout::assignMember(const std::string& name, engine::Node* node) {
    using engine::ui::bindMember;
    return bindMember(name, node, "nodes", nodes) || bindMember(name, node, "lbTitle", lbTitle) ||
           bindMember(name, node, "lbInfo", lbInfo);
}

engine::ControlHandler GetCoinsLayout::resolveControlHandler(const std::string& name) {
    return engine::ui::bindControlHandler(name, "onButtonClicked", this,
                                          &GetCoinsLayout::onButtonClicked);
}

void GetCoinsLayout::onNodeLoaded() {
    collectButtons(nodes.get(), ui::ButtonScheme::TwoStates);
}

// The replacement happens once the shop is fully in the scene (the last call adding it makes):
// removing itself any earlier would leave the caller holding a node that is already gone.
void GetCoinsLayout::onEnterTransitionDidFinish() {
    DialogLayer::onEnterTransitionDidFinish();
    RefPtr<GetCoinsLayout> keep(this);
    if (nodes) {
        if (engine::Node* hidden = nodes->getChildByTag(kHiddenTag)) hidden->setVisible(false);
    }
    if (engine::Node* parent = getParent()) {
        if (RefPtr<CheckinLayer> tasks = CheckinLayer::getLayer())
            parent->addChild(tasks, kCheckinZ);
    }
    close();
}

void GetCoinsLayout::onButtonClicked(engine::Node* sender, engine::ControlEvent) {
    // Never reached: the shop leaves before any touch. Closing is the only sound answer.
    clickHead(sender);
    close();
}

}  // namespace online
