/*
 * Fills in the about dialog after its layout is loaded and answers its buttons. Named nodes and
 * handlers are bound first, because onNodeLoaded works on the bound members. Buttons are looked up
 * by tag inside layerButtons, and the same tags select the action on a click. The reminder setting
 * lives in the profile; the dialog keeps no copy and redraws the switch from there.
 */
#include "screens/about_layer.h"

#include "base/label_text.h"
#include "base/localized_string.h"
#include "data/game_data.h"
#include "screens/pending_dialogs.h"
#include "services/online_config.h"

namespace screens {

using engine::RefPtr;

namespace {
constexpr int kCouponTag = 3, kNotifyTag = 4;
constexpr int kCouponDialogZ = 50;
}  // namespace

RefPtr<AboutLayer> AboutLayer::create() {
    // Gives a bare layer with no members bound; getLayer() goes through the loader.
    return RefPtr<AboutLayer>(new AboutLayer());
}

RefPtr<AboutLayer> AboutLayer::getLayer() {
    return AboutLayerLoader::load();
}

bool AboutLayer::assignMember(const std::string& name, engine::Node* node) {
    using engine::ui::bindMember;
    return bindMember(name, node, "layerButtons", layerButtons) ||
           bindMember(name, node, "lbVersion", lbVersion) ||
           bindMember(name, node, "lbTitle", lbTitle) ||
           bindMember(name, node, "lbLabelNotify", lbLabelNotify);
}

engine::ControlHandler AboutLayer::resolveControlHandler(const std::string& name) {
    return engine::ui::bindControlHandler(name, "onButtonClicked", this,
                                          &AboutLayer::onButtonClicked);
}

void AboutLayer::onNodeLoaded() {
    collectButtons(layerButtons.get(), ui::ButtonScheme::ThreeStates);
    base::setLabelString(lbTitle.get(), base::LocalizedString("lb_settings", ""));
    base::setLabelString(lbLabelNotify.get(), base::LocalizedString("lb_label_notify", ""));
    base::setLabelString(lbVersion.get(), ui::localizedWithText("about_version", kVersion));
    updateToggleButtons();
    if (engine::Node* coupon = layerButtons ? layerButtons->getChildByTag(kCouponTag) : nullptr) {
        // Any value other than exactly "1", an empty one included, hides the entry.
        bool shown = services::getConfigParams("showCode") == "1";
        coupon->setVisible(shown);
        if (!shown) closeCouponGap();
    }
}

// Works from the current positions, so it must run only once per loaded layout. The caller has
// already checked layerButtons.
void AboutLayer::closeCouponGap() {
    // Without the coupon entry OK takes its row (the hidden entry takes OK's) and the panel ends
    // under OK, its top edge where it was.
    engine::Node* ok = layerButtons->getChildByTag(0);
    engine::Node* coupon = layerButtons->getChildByTag(kCouponTag);
    engine::Node* panel = getChildByName("panel");
    if (!ok || !coupon || !panel) return;
    float okY = ok->getPositionY(), row = okY - coupon->getPositionY();
    constexpr float kOkLower = 8;  // OK is the taller button
    ok->setPositionY(coupon->getPositionY() - kOkLower);
    coupon->setPositionY(okY);
    // With OK at 60 and the coupon at 140, row is -80 and OK moves to 132. The shift is 72, the
    // distance OK rose, so the margin below it stays the same. The panel loses 72 in height and
    // moves up by half of that, 36, which holds its top edge still.
    float shift = -row - kOkLower;
    engine::Size size = panel->getContentSize();
    panel->setContentSize({size.width, size.height - shift});
    panel->setPositionY(panel->getPositionY() + shift / 2);
}

void AboutLayer::updateToggleButtons() {
    auto* button =
        layerButtons ? dynamic_cast<engine::ControlButton*>(layerButtons->getChildByTag(kNotifyTag))
                     : nullptr;
    if (!button) return;
    const char* frame = data::GameData::getInstance()->isNotify() ? "images/btn_notify_on.png"
                                                                  : "images/btn_notify_off.png";
    button->setBackgroundFrameForState(frame, engine::ControlState::Normal);
    // Both states get the same picture, so a press doesn't flash the opposite setting.
    button->setBackgroundFrameForState(frame, engine::ControlState::Highlighted);
}

void AboutLayer::onButtonClicked(engine::Node* sender, engine::ControlEvent) {
    switch (clickHead(sender)) {
        case 0:
            close();
            break;
        case kCouponTag:
            // Opened on the parent, not on this layer, which closes right after. Without a parent
            // the dialog just closes.
            if (engine::Node* below = getParent()) openCouponDialog(*below, kCouponDialogZ);
            close();
            break;
        case kNotifyTag: {
            data::GameData* profile = data::GameData::getInstance();
            // Stored before the redraw, which reads the profile again.
            profile->setNotify(!profile->isNotify());
            updateToggleButtons();
            break;
        }
        default:
            break;
    }
}

}  // namespace screens
