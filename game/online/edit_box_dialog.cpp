/*
 * Runs the coupon dialog: a typed code goes to the web service and the number it answers is paid
 * as coins, while the player's own code comes from the settings store or, failing that, from the
 * service. Both requests leave through send and return to onHttpRequestCompleted, which tells them
 * apart by their tag. redeeming_ holds back a second redemption until the first is answered, and
 * issueFailed_ turns the code label into a retry button. The edit box and the label exist only
 * after onNodeLoaded has found their places, so the other methods test both for null.
 */
#include "online/edit_box_dialog.h"

#include <algorithm>

#include "base/localized_string.h"
#include "data/game_data.h"
#include "engine/base/log.h"
#include "engine/io/settings_store.h"
#include "online/coin_labels.h"
#include "online/web_answer.h"
#include "services/online_config.h"
#include "services/web_service.h"
#include "ui/toast.h"

namespace online {

using engine::RefPtr;

namespace {
constexpr const char* kTag = "EditBoxDialog";
// Child tags under rootSprite: the first two arrive in onButtonClicked, the others are looked up
// while the dialog loads.
constexpr int kCloseTag = 0, kRedeemTag = 1, kBoxPlaceTag = 2, kCodeLabelTag = 3;
constexpr int kTitleTag = 4, kIconTag = 5;
// Points between the title's icon and its first letter.
constexpr float kIconGap = 8;
// Request tags, compared with the response's tag to choose how an answer is handled.
constexpr const char* kRedeemRequest = "use_coupon";
constexpr const char* kIssueRequest = "create";

engine::SettingsStore& store() {
    return engine::SettingsStore::getInstance();
}

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    auto lower = [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // Only A to Z are folded, independent of the locale.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// An own code worth keeping: what the redeem box accepts (eight printable characters).
bool looksLikeCode(const std::string& text) {
    // Bytes from 0x80 up fail one of the two bounds whether char is signed or not, so no part of a
    // multi-byte character passes; a space fails too.
    return text.size() == EditBoxDialog::kCodeBytes &&
           std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}
}  // namespace

std::string maskedCode(const std::string& code) {
    // One or two characters are masked entirely, as the visible prefix would give the whole code
    // away. ABCD1234 becomes AB followed by six stars.
    if (code.size() <= 2) return std::string(code.size(), '*');
    return code.substr(0, 2) + std::string(code.size() - 2, '*');
}

RefPtr<EditBoxDialog> EditBoxDialog::create() {
    return RefPtr<EditBoxDialog>(new EditBoxDialog());
}

RefPtr<EditBoxDialog> EditBoxDialog::getLayer() {
    return EditBoxDialogLoader::load();
}

bool EditBoxDialog::assignMember(const std::string& name, engine::Node* node) {
    return engine::ui::bindMember(name, node, "rootSprite", rootSprite);
}

engine::ControlHandler EditBoxDialog::resolveControlHandler(const std::string& name) {
    return engine::ui::bindControlHandler(name, "onButtonClicked", this,
                                          &EditBoxDialog::onButtonClicked);
}

void EditBoxDialog::onNodeLoaded() {
    if (!rootSprite) return;
    // Titles localized; colours and fonts stay as the file has them.
    for (const auto& child : rootSprite->getChildren()) {
        auto* button = dynamic_cast<engine::ControlButton*>(child.get());
        if (!button) continue;
        // The layout file carries a localization key as the button's title, so it is read back
        // before the text replaces it.
        std::string key = button->getTitleForState(engine::ControlState::Normal);
        button->setTitleForState(base::LocalizedString(key.c_str(), ""),
                                 engine::ControlState::Normal);
        addButton(button);
    }
    placeTitleIcon();
    // The placed node only lends its size, position and anchor to the real edit box. Without it
    // there is no box, and a press on redeem finds an empty text.
    if (engine::Node* place = rootSprite->getChildByTag(kBoxPlaceTag)) {
        editBox_ = engine::EditBox::create(place->getContentSize(), "images/input_bg.png");
        editBox_->setPosition(place->getPosition());
        editBox_->setAnchorPoint(place->getAnchorPoint());
        editBox_->setFontSize(14);
        editBox_->setFontColor({0, 0, 0});
        editBox_->setPlaceHolder(base::LocalizedString("code_input_hint", ""));
        editBox_->setPlaceholderFontSize(12);
        editBox_->setPlaceholderFontColor({166, 166, 166});
        editBox_->setMaxLength(static_cast<int>(kCodeBytes));
        editBox_->setDelegate(this);
        rootSprite->addChild(editBox_);
        addButton(editBox_.get());
    }
    codeLabel_ = RefPtr<engine::LabelTTF>(
        dynamic_cast<engine::LabelTTF*>(rootSprite->getChildByTag(kCodeLabelTag)));
    if (codeLabel_) codeLabel_->setString("");
    if (services::getConfigParams("showMyCode") == "1") {
        // The loading text is set first because getCoupon may replace it at once with a stored
        // code; the other order would cover that code.
        updateLabel(base::LocalizedString("code_get_loading", ""));
        getCoupon();
    }
}

void EditBoxDialog::placeTitleIcon() {
    engine::Node* title = rootSprite->getChildByTag(kTitleTag);
    engine::Node* icon = rootSprite->getChildByTag(kIconTag);
    if (!title || !icon) return;
    // Icon and title centred together on the title's line, whatever the language makes it wide.
    float titleWidth = title->getBoundingBox().size.width;
    float iconWidth = icon->getBoundingBox().size.width;
    // With a root 300 wide, an icon of 20 and a title of 100, the pair takes 128 and left is 150 -
    // 64 = 86. Anchored at their middles, the icon goes to 96 and the title to 86 + 20 + 8 + 50 =
    // 164.
    float left = rootSprite->getContentSize().width / 2 - (iconWidth + kIconGap + titleWidth) / 2;
    icon->setPositionX(left + iconWidth * icon->getAnchorPoint().x);
    title->setPositionX(left + iconWidth + kIconGap + titleWidth * title->getAnchorPoint().x);
}

void EditBoxDialog::updateLabel(const std::string& text) {
    // The label shows a code or a message; only a code is masked in the log.
    std::string logged = looksLikeCode(text) ? maskedCode(text) : text;
    ELOGD(kTag, "updateLabel code: %s", logged.c_str());
    std::string shown = base::LocalizedString("code_promote", "") + text;
    if (codeLabel_) codeLabel_->setString(shown);
    ELOGD(kTag, "updateLabel %s", (base::LocalizedString("code_promote", "") + logged).c_str());
}

void EditBoxDialog::getCoupon() {
    std::string mine = store().getStringForKey(kMyCodeKey, "");
    ELOGD(kTag, "EditBoxDialog::getCoupon %s", maskedCode(mine).c_str());
    // A stored code is shown without a request; the service is asked only while none is stored.
    if (!mine.empty()) {
        updateLabel(mine);
        return;
    }
    send(services::webServiceUrl(std::string("/coupon.php?action=create&app=") +
                                 engine::urlEncodeComponent(services::kServiceApp)),
         kIssueRequest);
}

void EditBoxDialog::onButtonClicked(engine::Node* sender, engine::ControlEvent) {
    // A null sender becomes -1, which matches no case.
    int tag = sender ? sender->getTag() : -1;
    ELOGD(kTag, "EditBoxDialog::onButtonClicked tag: %d", tag);
    switch (tag) {
        case kCloseTag:
            close();
            break;
        case kRedeemTag: {
            std::string text = editBox_ ? editBox_->getText() : std::string();
            if (text.size() == kCodeBytes) {
                useCoupon(text);
            } else {
                showToast(base::LocalizedString("code_length_invalid", ""), 1.0f);
            }
            break;
        }
        default:
            break;
    }
}

void EditBoxDialog::useCoupon(const std::string& code) {
    std::string mine = store().getStringForKey(kMyCodeKey, "");
    ELOGD(kTag, "EditBoxDialog::useCoupon mycode: %s, code: %s", maskedCode(mine).c_str(),
          maskedCode(code).c_str());
    // The own code is refused before anything is sent, in whatever case it was typed. With no code
    // stored yet there is nothing to compare.
    if (!mine.empty() && equalIgnoringCase(code, mine)) {
        ELOGD(kTag, "this is my code. can't use");
        showToast(base::LocalizedString("code_not_use_self", ""), 1.0f);
        return;
    }
    // A second tap while the first answer is on its way would spend another use of the code.
    if (redeeming_) return;
    // Set before sending, so that even an answer delivered at once clears it afterwards and not
    // before.
    redeeming_ = true;
    // The typed code is URL-encoded, so a character such as & stays part of the value and cannot
    // begin another parameter.
    send(services::webServiceUrl(
             "/coupon.php?action=use_coupon&code=" + engine::urlEncodeComponent(code) +
             "&app=" + engine::urlEncodeComponent(services::kServiceApp)),
         kRedeemRequest);
}

void EditBoxDialog::send(const std::string& url, const char* tag) {
    engine::HttpRequest request;
    request.url = url;
    request.tag = tag;
    // The callback owns a reference to the dialog; a bare pointer would dangle if the dialog were
    // closed and released before the answer.
    request.onComplete = [self = RefPtr<EditBoxDialog>(this)](const engine::HttpResponse& r) {
        self->onHttpRequestCompleted(r);
    };
    engine::HttpClient::getInstance().send(std::move(request));
}

void EditBoxDialog::onHttpRequestCompleted(const engine::HttpResponse& response) {
    ELOGD(kTag, "onHttpRequestCompleted");
    // Cleared before the outcome is examined, so a failed redemption can be tried again. An answer
    // about the own code leaves it alone, since a redemption may still be under way.
    if (response.tag == kRedeemRequest) redeeming_ = false;
    if (!response.succeeded) {
        showToast(base::LocalizedString("code_network_err", ""), 1.0f);
        // Only a failed request for the own code changes the label; after a failed redemption the
        // toast is enough.
        if (response.tag == kIssueRequest) offerIssueRetry();
        return;
    }
    ELOGD(kTag, "response code: %ld", response.status);
    // A response can be delivered and still not be the service's answer. It is then handled like a
    // network failure, and its body is neither paid nor stored.
    if (!isServiceAnswer(response)) {
        showToast(base::LocalizedString("code_network_err", ""), 1.0f);
        ELOGD(kTag, "response failed");
        ELOGD(kTag, "error buffer: %s", whyNotServiceAnswer(response).c_str());
        if (response.tag == kIssueRequest) offerIssueRetry();
        return;
    }
    if (response.tag == kRedeemRequest) {
        ELOGD(kTag, "response: %s", response.body.c_str());
        onRedeemAnswer(response.body);
    } else {
        // The body is the player's own code: not for the log.
        ELOGD(kTag, "response: %s", maskedCode(response.body).c_str());
        onIssueAnswer(response.body);
    }
}

void EditBoxDialog::onRedeemAnswer(const std::string& body) {
    // The refusal is tested ahead of the award, because read as a number it would end in a success
    // message for 0 coins.
    if (body == "0") {
        ELOGD(kTag, "use coupon fail");
        showToast(base::LocalizedString("code_invalid", ""), 1.0f);
        return;
    }
    if (!startsWithNumber(body)) {
        // Not the service's answer: the code may or may not be used, so the player may try again.
        ELOGD(kTag, "response failed");
        ELOGD(kTag, "error buffer: %s", "not a number");
        showToast(base::LocalizedString("code_network_err", ""), 1.0f);
        return;
    }
    // Read like atoi; an award below nothing or past any real one is not paid as such.
    int coins = static_cast<int>(std::clamp<int64_t>(readLikeAtoi(body), 0, kMaxAward));
    ELOGD(kTag, "use coupon success: %d", coins);
    // coins is already within 0 and kMaxAward here: an answer of 250000 pays 100000, and one of -5
    // pays nothing.
    data::GameData::getInstance()->addCoinsCount(coins);
    // The refresh starts from the dialog's parent, so it comes before close().
    refreshCoinLabels(getParent());
    showToast(ui::localizedWithNumber("code_success", coins), 1.0f);
    close();
}

void EditBoxDialog::onIssueAnswer(const std::string& body) {
    // The body must be the code and nothing else: a trailing line break makes nine bytes and is
    // refused. This path does not set issueFailed_, so it offers no retry by tapping.
    if (!looksLikeCode(body)) {
        ELOGD(kTag, "No coupons");
        updateLabel(base::LocalizedString("code_get_fail", ""));
        return;
    }
    ELOGD(kTag, "has coupons");
    // Once set, the own code never changes, even if a second answer arrives.
    std::string mine = store().getStringForKey(kMyCodeKey, "");
    if (mine.empty()) {
        store().setStringForKey(kMyCodeKey, body);
        mine = body;
    }
    updateLabel(mine);
}

void EditBoxDialog::offerIssueRetry() {
    // The flag goes with the text: touchBegan treats the label as a button only while it is set.
    issueFailed_ = true;
    updateLabel(base::LocalizedString("code_get_retry", ""));
}

bool EditBoxDialog::touchBegan(engine::Touch* touch) {
    if (issueFailed_ && codeLabel_ && codeLabel_->getParent()) {
        // The label's bounding box is in its parent's coordinates, so the touch is converted to
        // that space before the test.
        engine::Vec2 at = codeLabel_->getParent()->convertToNodeSpace(touch->getLocation());
        if (codeLabel_->getBoundingBox().containsPoint(at)) {
            // Asked again only by the player, one request at a time.
            issueFailed_ = false;
            updateLabel(base::LocalizedString("code_get_loading", ""));
            getCoupon();
            // The touch is claimed here and does not go on to the base class.
            return true;
        }
    }
    return DialogLayer::touchBegan(touch);
}

void EditBoxDialog::showToast(const std::string& text, float seconds) {
    ui::showSystemToast(*this, text, seconds);
}

void EditBoxDialog::editBoxReturn(engine::EditBox* box) {
    // Finishing the input only logs the masked text; nothing is redeemed until the redeem button
    // is pressed.
    ELOGD(kTag, "EditBoxDialog::editBoxReturn: %s", box ? maskedCode(box->getText()).c_str() : "");
}

}  // namespace online
