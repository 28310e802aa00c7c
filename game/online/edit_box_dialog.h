#pragma once
// The coupon dialog: the player types an eight-character code, which the game web service
// exchanges for coins; when the online configuration asks for it, it also shows the player's
// own code (handed out once by the service, kept under "mycode", never redeemable here).
//
// Answers are handled even when the dialog was closed meanwhile (the request holds it); one
// redemption is under way at a time, and each successful answer pays once.

#include "engine/io/http_client.h"
#include "engine/text/label_ttf.h"
#include "engine/ui/edit_box.h"
#include "ui/dialog_layer.h"

namespace online {

class EditBoxDialog : public ui::DialogLayer, public engine::EditBoxDelegate {
public:
    static constexpr const char* kUIFile = "EditBoxDialog.ui";
    static constexpr const char* kClassName = "EditBoxDialog";
    // Settings-store key of the player's own code.
    static constexpr const char* kMyCodeKey = "mycode";
    static constexpr size_t kCodeBytes = 8;
    // The most coins one answer may award; an answer beyond it is not believed.
    static constexpr int kMaxAward = 100'000;

    static engine::RefPtr<EditBoxDialog> create();
    static engine::RefPtr<EditBoxDialog> getLayer();
    const char* registeredName() const override { return kClassName; }

    bool assignMember(const std::string& name, engine::Node* node) override;
    engine::ControlHandler resolveControlHandler(const std::string& name) override;
    void onNodeLoaded() override;
    // Tags of rootSprite: 0 close, 1 redeem.
    void onButtonClicked(engine::Node* sender, engine::ControlEvent event);

    void useCoupon(const std::string& code);
    void getCoupon();
    // The title's icon beside the title, the pair centred.
    void placeTitleIcon();
    // The code label: localized "code_promote" followed by `text`.
    void updateLabel(const std::string& text);
    void onHttpRequestCompleted(const engine::HttpResponse& response);
    void showToast(const std::string& text, float seconds);
    void editBoxReturn(engine::EditBox* box) override;
    // A tap on the code label asks for the own code again after its request failed.
    bool touchBegan(engine::Touch* touch) override;

    engine::EditBox* getEditBox() const { return editBox_.get(); }
    engine::LabelTTF* getCodeLabel() const { return codeLabel_.get(); }

    engine::RefPtr<engine::Layer> rootSprite;

protected:
    EditBoxDialog() = default;

private:
    void send(const std::string& url, const char* tag);
    void onRedeemAnswer(const std::string& body);
    void onIssueAnswer(const std::string& body);

    engine::RefPtr<engine::EditBox> editBox_;
    engine::RefPtr<engine::LabelTTF> codeLabel_;
    bool redeeming_ = false;
    // The own code could not be had: the label offers to ask again.
    bool issueFailed_ = false;
    void offerIssueRetry();
};

using EditBoxDialogLoader = ui::LayerLoader<EditBoxDialog>;

// A code as it may appear in a log line: its first two characters, the rest masked (codes are
// worth coins).
std::string maskedCode(const std::string& code);

}  // namespace online
