#pragma once
// The about dialog, opened from the settings dialog: the game's version, the switch of the
// reminders the host sets when lives are missing, and the coupon entry (shown only when the
// online configuration asks for it).

#include "engine/text/label_bmfont.h"
#include "ui/dialog_layer.h"

namespace screens {

class AboutLayer : public ui::DialogLayer {
public:
    static constexpr const char* kUIFile = "GameAbout.ui";
    static constexpr const char* kClassName = "GameAbout";
    static constexpr const char* kVersion = "1.1.2";

    static engine::RefPtr<AboutLayer> create();
    static engine::RefPtr<AboutLayer> getLayer();
    const char* registeredName() const override { return kClassName; }

    bool assignMember(const std::string& name, engine::Node* node) override;
    engine::ControlHandler resolveControlHandler(const std::string& name) override;
    void onNodeLoaded() override;
    // Tags: 0 close, 3 coupon code, 4 reminders on or off.
    void onButtonClicked(engine::Node* sender, engine::ControlEvent event);
    // The reminder switch's picture after the profile.
    void updateToggleButtons();

    engine::RefPtr<engine::Layer> layerButtons;
    // Labels of either kind (bitmap or system font).
    engine::RefPtr<engine::Node> lbVersion, lbTitle, lbLabelNotify;

protected:
    AboutLayer() = default;

private:
    void closeCouponGap();
};

using AboutLayerLoader = ui::LayerLoader<AboutLayer>;

}  // namespace screens
