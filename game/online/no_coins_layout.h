#pragma once
// The not-enough-coins dialog: confirm leads to the coin shop (and so to the daily tasks) on the
// same parent, cancel just closes.

#include "engine/text/label_ttf.h"
#include "engine/ui/control_button.h"
#include "ui/dialog_layer.h"

namespace online {

class NoCoinsLayout : public ui::DialogLayer {
public:
    static constexpr const char* kUIFile = "NoCoinsLayout.ui";
    static constexpr const char* kClassName = "NoCoinsLayout";
    // Where the coin shop goes on the parent.
    static constexpr int kCoinShopZ = 150;

    static engine::RefPtr<NoCoinsLayout> create();
    static engine::RefPtr<NoCoinsLayout> getLayer();
    const char* registeredName() const override { return kClassName; }

    bool assignMember(const std::string& name, engine::Node* node) override;
    engine::ControlHandler resolveControlHandler(const std::string& name) override;
    void onNodeLoaded() override;
    void onConfirmClicked(engine::Node* sender, engine::ControlEvent event);
    void onCancelClicked(engine::Node* sender, engine::ControlEvent event);

    engine::RefPtr<engine::ControlButton> btnConfirm, btnCancel;
    engine::RefPtr<engine::LabelTTF> lbContent;

protected:
    NoCoinsLayout() = default;
};

using NoCoinsLayoutLoader = ui::LayerLoader<NoCoinsLayout>;

}  // namespace online
