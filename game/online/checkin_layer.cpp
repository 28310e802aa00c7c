#include "online/checkin_layer.h"

#include "base/clock.h"
#include "base/localized_string.h"
#include "data/game_data.h"
#include "engine/base/log.h"
#include "engine/io/settings_store.h"
#include "online/button_state.h"
#include "online/checkin_calendar.h"
#include "online/coin_labels.h"
#include "online/web_answer.h"
#include "services/analytics.h"
#include "services/host_messages.h"
#include "services/online_config.h"
#include "services/web_service.h"
#include "ui/toast.h"

namespace online {

using engine::RefPtr;

namespace {
constexpr const char* kTag = "CheckinLayer";
constexpr int kCloseTag = 0, kCheckinTag = 1, kShareTag = 2, kRateTag = 3;
// Share and rate are offered once the player has passed this level.
constexpr int kShareFromLevel = 6;

engine::SettingsStore& store() {
    return engine::SettingsStore::getInstance();
}
}  // namespace

RefPtr<CheckinLayer> CheckinLayer::create() {
    return RefPtr<CheckinLayer>(new CheckinLayer());
}

RefPtr<CheckinLayer> CheckinLayer::getLayer() {
    return CheckinLayerLoader::load();
}

bool CheckinLayer::assignMember(const std::string& name, engine::Node* node) {
    using engine::ui::bindMember;
    return bindMember(name, node, "nodes", nodes) || bindMember(name, node, "lbTitle", lbTitle) ||
           bindMember(name, node, "lbInfo", lbInfo);
}

engine::ControlHandler CheckinLayer::resolveControlHandler(const std::string& name) {
    return engine::ui::bindControlHandler(name, "onButtonClicked", this,
                                          &CheckinLayer::onButtonClicked);
}

void CheckinLayer::onNodeLoaded() {
    collectButtons(nodes.get(), ui::ButtonScheme::ThreeStates);
    if (lbTitle) lbTitle->setString(base::LocalizedString("task_everyday", ""));
    if (lbInfo) {
        lbInfo->setString(base::LocalizedString("task_info", ""));
        lbInfo->setVisible(false);
    }
    showCheckinCalendar(getChildByName("calendar"), base::nowSeconds(),
                        checkedInOn(base::nowSeconds()));
    const bool passedLevel = data::GameData::getInstance()->getMaxLevel() > kShareFromLevel;
    if (nodes) {
        for (int tag : {kShareTag, kRateTag}) {
            if (engine::Node* button = nodes->getChildByTag(tag)) button->setVisible(passedLevel);
        }
        // Alone, the check-in takes the middle row, so the card does not look half empty.
        engine::Node* checkinButton = nodes->getChildByTag(kCheckinTag);
        engine::Node* middle = nodes->getChildByTag(kShareTag);
        if (!passedLevel && checkinButton && middle)
            checkinButton->setPositionY(middle->getPositionY());
    }
    if (services::getConfigParams("showRateInfo") == "1" && passedLevel) {
        rewardsEnabled = true;
        if (lbInfo) lbInfo->setVisible(true);
    }
    updateTaskTitles();
}

void CheckinLayer::updateTaskTitles() {
    if (!nodes) return;
    auto title = [this](int tag, const char* key) {
        if (auto* button = dynamic_cast<engine::ControlButton*>(nodes->getChildByTag(tag)))
            button->setTitleForState(base::LocalizedString(key, ""), engine::ControlState::Normal);
    };
    // The reward is promised only where a press can pay it: share and rate pay only while the
    // online switch is on, each once; the check-in once a day (the service has the last word).
    bool checkedInToday =
        store().getIntegerForKey(kCheckinKey, 0) == localDayOf(base::nowSeconds()).key();
    title(kCheckinTag, checkedInToday ? "label_checkin_done" : "label_checkin");
    title(kShareTag, !rewardsEnabled                            ? "label_share_plain"
                     : store().getBoolForKey(kSharedKey, false) ? "label_share_done"
                                                                : "label_share");
    title(kRateTag, !rewardsEnabled                           ? "label_rate_plain"
                    : store().getBoolForKey(kRatedKey, false) ? "label_rate_done"
                                                              : "label_rate");
}

void CheckinLayer::onBackKey() {
    refreshCoinLabels(getParent());
    close();
}

void CheckinLayer::onButtonClicked(engine::Node* sender, engine::ControlEvent) {
    switch (clickHead(sender)) {
        case kCloseTag:
            onBackKey();
            break;
        case kCheckinTag:
            // One request at a time: the button stays off until its answer.
            if (waiting_) break;
            checkin();
            setButtonEnable(false);
            break;
        case kShareTag:
            startShare();
            if (rewardsEnabled) payOnce(kSharedKey, "分享");
            updateTaskTitles();
            break;
        case kRateTag:
            services::SendMessageWithParams("startRate", {{"to_be_called", "onRated"}});
            if (rewardsEnabled) payOnce(kRatedKey, "评分");
            updateTaskTitles();
            break;
        default:
            break;
    }
}

void CheckinLayer::payOnce(const char* key, const char* reason) {
    if (store().getBoolForKey(key, false)) return;
    {
        // The flag and the reward in one commit: never paid twice, never marked unpaid.
        data::GameData::Change change;
        store().setBoolForKey(key, true);
        data::GameData::getInstance()->addCoinsCount(kReward);
    }
    services::analytics::GAVirtualCurrency::onReward(kReward, reason);
    // The coin labels under the open dialog show the reward at once.
    refreshCoinLabels(getParent());
}

void CheckinLayer::startShare() {
    services::SendMessageWithParams("startShare",
                                    {{"to_be_called", "onShared"},
                                     {"content", base::LocalizedString("share_content", "")},
                                     {"imagePath", ""}});
}

void CheckinLayer::checkin() {
    engine::HttpRequest request;
    request.url = services::webServiceUrl("/checkin.php");
    request.tag = "checkin";
    // The request holds the dialog, so the answer is handled even after it closed.
    request.onComplete = [self = RefPtr<CheckinLayer>(this)](const engine::HttpResponse& r) {
        self->onHttpRequestCompleted(r);
    };
    waiting_ = true;
    engine::HttpClient::getInstance().send(std::move(request));
}

void CheckinLayer::onHttpRequestCompleted(const engine::HttpResponse& response) {
    ELOGD(kTag, "onHttpRequestCompleted");
    waiting_ = false;
    if (!response.succeeded) {
        setButtonEnable(true);
        showToast(base::LocalizedString("checkin_network_fail", ""), 1.0f);
        return;
    }
    ELOGD(kTag, "response code: %ld", response.status);
    auto failed = [this](const char* why) {
        setButtonEnable(true);
        showToast(base::LocalizedString("checkin_network_fail", ""), 1.0f);
        ELOGD(kTag, "response failed");
        ELOGD(kTag, "error buffer: %s", why);
    };
    if (!isServiceAnswer(response)) {
        failed(whyNotServiceAnswer(response).c_str());
        return;
    }
    ELOGD(kTag, "response: %s", response.body.c_str());
    // Not the service's time: paying for it would pay a check-in nobody confirmed.
    if (!startsWithNumber(response.body)) {
        failed("not a time");
        return;
    }
    LocalDay day = localDayOf(readLikeAtoi(response.body));
    int key = day.key();
    ELOGD(kTag, "timeinfo year: %d, month: %d, day: %d, tt: %d", day.yearsSince1900, day.month,
          day.day, key);
    if (store().getIntegerForKey(kCheckinKey, 0) == key) {
        showToast(base::LocalizedString("checkin_had", ""), 1.0f);
    } else {
        {
            // The day and the reward in one commit: one check-in a day, never marked unpaid.
            data::GameData::Change change;
            store().setIntegerForKey(kCheckinKey, key);
            data::GameData::getInstance()->addCoinsCount(kReward);
        }
        showToast(base::LocalizedString("checkin_success", ""), 1.0f);
        services::analytics::GAVirtualCurrency::onReward(kReward, "签到");
    }
    // Paid now or earlier today: today's card shows it claimed.
    showCheckinCalendar(getChildByName("calendar"), base::nowSeconds(), true);
    refreshCoinLabels(getParent());
    setButtonEnable(true);
    updateTaskTitles();
}

void CheckinLayer::setButtonEnable(bool enabled) {
    if (!nodes) return;
    setButtonUsable(dynamic_cast<engine::ControlButton*>(nodes->getChildByTag(kCheckinTag)),
                    enabled);
}

void CheckinLayer::showToast(const std::string& text, float seconds) {
    ui::showSystemToast(*this, text, seconds);
}

}  // namespace online
