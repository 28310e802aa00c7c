#pragma once
// The buy-lives dialog: all five lives for 50 coins, or one for 12. It stays open across
// purchases of one life; not enough coins opens the no-coins dialog beside it.

#include "engine/text/label_bmfont.h"
#include "engine/text/label_ttf.h"
#include "ui/dialog_layer.h"

namespace online {

class AddHeartLayer : public ui::DialogLayer {
public:
    static constexpr const char* kUIFile = "AddHeartLayer.ui";
    static constexpr const char* kClassName = "AddHeartLayer";
    static constexpr int kPriceAll = 50;
    static constexpr int kPriceOne = 12;
    // Where the no-coins dialog goes on the parent: above this dialog's 50.
    static constexpr int kNoCoinsZ = 100;

    static engine::RefPtr<AddHeartLayer> create();
    static engine::RefPtr<AddHeartLayer> getLayer();
    const char* registeredName() const override { return kClassName; }

    bool assignMember(const std::string& name, engine::Node* node) override;
    engine::ControlHandler resolveControlHandler(const std::string& name) override;
    void onNodeLoaded() override;
    // Tags of layerButtons: 0 close, 1 all lives, 2 one life.
    void onButtonClicked(engine::Node* sender, engine::ControlEvent event);

    engine::RefPtr<engine::Layer> layerButtons;
    engine::RefPtr<engine::LabelBMFont> lbTitle;
    engine::RefPtr<engine::LabelTTF> lbInfo;

protected:
    AddHeartLayer() = default;

private:
    void buyAll();
    void buyOne();
    void disableBuyButtons();
    void openNoCoins();
};

using AddHeartLayerLoader = ui::LayerLoader<AddHeartLayer>;

}  // namespace online
