/*
 * Connects the dialog's named nodes and handler names to the class and answers its two buttons.
 * onNodeLoaded works on the members that assignMember fills, so the binding has to come first.
 * Both handlers end in close(), and confirm hands over to the shop before that.
 */
#include "online/no_coins_layout.h"

#include "base/localized_string.h"
#include "engine/base/log.h"
#include "online/get_coins_layout.h"
#include "services/sound.h"

namespace online {

using engine::RefPtr;

RefPtr<NoCoinsLayout> NoCoinsLayout::create() {
    return RefPtr<NoCoinsLayout>(new NoCoinsLayout());
}

RefPtr<NoCoinsLayout> NoCoinsLayout::getLayer() {
    return NoCoinsLayoutLoader::load();
}

bool NoCoinsLayout::assignMember(const std::string& name, engine::Node* node) {
    using engine::ui::bindMember;
    // The chain stops at the first call that returns true; a name that none of the three accepts
    // gives false.
    return bindMember(name, node, "btnConfirm", btnConfirm) ||
           bindMember(name, node, "btnCancel", btnCancel) ||
           bindMember(name, node, "lbContent", lbContent);
}

engine::ControlHandler NoCoinsLayout::resolveControlHandler(const std::string& name) {
    if (auto handler = engine::ui::bindControlHandler(name, "onConfirmClicked", this,
                                                      &NoCoinsLayout::onConfirmClicked))
        return handler;
    return engine::ui::bindControlHandler(name, "onCancelClicked", this,
                                          &NoCoinsLayout::onCancelClicked);
}

void NoCoinsLayout::onNodeLoaded() {
    collectButton(btnConfirm.get(), ui::ButtonScheme::ThreeStates);
    collectButton(btnCancel.get(), ui::ButtonScheme::ThreeStates);
    if (lbContent) lbContent->setString(base::LocalizedString("no_coins", ""));
}

void NoCoinsLayout::onConfirmClicked(engine::Node*, engine::ControlEvent) {
    ELOGD("NoCoinsLayout", "onConfirmClicked");
    services::playEffectIfOn("sounds/button_click.wav");
    // The shop goes on the dialog's parent, not on the dialog, so it doesn't depend on a layer
    // that is about to close. The parent is fetched before close(), while the dialog is still
    // attached.
    if (engine::Node* parent = getParent()) {
        if (RefPtr<GetCoinsLayout> shop = GetCoinsLayout::getLayer())
            parent->addChild(shop, kCoinShopZ);
    }
    close();
}

void NoCoinsLayout::onCancelClicked(engine::Node*, engine::ControlEvent) {
    ELOGD("NoCoinsLayout", "onCancelClicked");
    services::playEffectIfOn("sounds/button_click.wav");
    close();
}

}  // namespace online
