#pragma once
// The coin shop: only a passage. As soon as it enters the scene it puts the daily-task dialog in
// its place on the same parent, where the player earns coins, so its own buttons never see a
// touch.

#include "engine/text/label_bmfont.h"
#include "engine/text/label_ttf.h"
#include "ui/dialog_layer.h"

namespace online {

class GetCoinsLayout : public ui::DialogLayer {
public:
    static constexpr const char* kUIFile = "GetCoinsLayout.ui";
    static constexpr const char* kClassName = "GetCoinsLayout";
    // Where the daily tasks go on the parent.
    static constexpr int kCheckinZ = 200;

    static engine::RefPtr<GetCoinsLayout> create();
    static engine::RefPtr<GetCoinsLayout> getLayer();
    const char* registeredName() const override { return kClassName; }

    bool assignMember(const std::string& name, engine::Node* node) override;
    engine::ControlHandler resolveControlHandler(const std::string& name) override;
    void onNodeLoaded() override;
    void onEnterTransitionDidFinish() override;
    void onButtonClicked(engine::Node* sender, engine::ControlEvent event);

    engine::RefPtr<engine::Node> nodes;
    engine::RefPtr<engine::LabelBMFont> lbTitle;
    engine::RefPtr<engine::LabelTTF> lbInfo;

protected:
    GetCoinsLayout() = default;
};

using GetCoinsLayoutLoader = ui::LayerLoader<GetCoinsLayout>;

}  // namespace online
