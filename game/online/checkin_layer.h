#pragma once
// The daily-task dialog: a check-in once per calendar day, confirmed by the game web service's
// clock (25 coins), and, past level 6, sharing and rating the game (25 coins each, once, when
// the online configuration turns the rewards on).
//
// A check-in answer is handled even when the dialog was closed meanwhile: the request holds the
// dialog, the coins are paid and the day stored; only the toast has nowhere to go.

#include "engine/io/http_client.h"
#include "engine/text/label_bmfont.h"
#include "engine/text/label_ttf.h"
#include "ui/dialog_layer.h"

namespace online {

class CheckinLayer : public ui::DialogLayer {
public:
    static constexpr const char* kUIFile = "CheckinLayer.ui";
    static constexpr const char* kClassName = "CheckinLayer";
    static constexpr int kReward = 25;
    // Settings-store keys: the day key of the last check-in, the share and rate rewards paid.
    static constexpr const char* kCheckinKey = "checkin";
    static constexpr const char* kSharedKey = "shared";
    static constexpr const char* kRatedKey = "rated";

    static engine::RefPtr<CheckinLayer> create();
    static engine::RefPtr<CheckinLayer> getLayer();
    const char* registeredName() const override { return kClassName; }

    bool assignMember(const std::string& name, engine::Node* node) override;
    engine::ControlHandler resolveControlHandler(const std::string& name) override;
    void onNodeLoaded() override;
    // Tags of nodes: 0 close, 1 check in, 2 share, 3 rate.
    void onButtonClicked(engine::Node* sender, engine::ControlEvent event);
    // Back closes the dialog as its close button does, coin labels below brought up to date.
    void onBackKey() override;

    // Asks the service for its time.
    void checkin();
    void onHttpRequestCompleted(const engine::HttpResponse& response);
    void startShare();
    // Each task's title after what a press would pay now: its reward, none, or claimed.
    void updateTaskTitles();
    // Enables or disables the check-in button.
    void setButtonEnable(bool enabled);
    // A toast on the dialog's parent (nothing once the dialog has none).
    void showToast(const std::string& text, float seconds);

    bool isWaiting() const { return waiting_; }

    engine::RefPtr<engine::Node> nodes;
    engine::RefPtr<engine::LabelBMFont> lbTitle;
    engine::RefPtr<engine::LabelTTF> lbInfo;
    // Share and rate pay coins.
    bool rewardsEnabled = false;

protected:
    CheckinLayer() = default;

private:
    void payOnce(const char* key, const char* reason);

    bool waiting_ = false;
};

using CheckinLayerLoader = ui::LayerLoader<CheckinLayer>;

}  // namespace online
