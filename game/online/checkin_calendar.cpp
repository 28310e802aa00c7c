/*
 * Paints seven day cards starting from today and tells whether the stored check-in belongs to a
 * given day. The caller passes in the claimed state, so the painting never reads the settings
 * store itself. Cards are looked up by tag, and a missing card or part is skipped while the rest
 * is still filled in.
 */
#include "online/checkin_calendar.h"

#include <ctime>
#include <string>

#include "base/label_text.h"
#include "base/localized_string.h"
#include "engine/io/settings_store.h"
#include "engine/nodes/scale9_sprite.h"
#include "engine/render/sprite_frame_cache.h"
#include "online/checkin_layer.h"
#include "online/web_answer.h"

namespace online {

namespace {
enum : int { kCard = 1, kDayName = 2, kCoin = 3, kReward = 4, kTick = 5 };
constexpr int kDays = 7;

// 0 Sunday .. 6 Saturday, in the device's local calendar.
int weekdayOf(int64_t t) {
    std::time_t moment = static_cast<std::time_t>(t);
    std::tm local{};
    // The null return means the moment has no calendar form; the day then counts as Sunday.
    if (!localtime_r(&moment, &local)) return 0;
    return local.tm_wday;
}
}  // namespace

bool checkedInOn(int64_t now) {
    return engine::SettingsStore::getInstance().getIntegerForKey(CheckinLayer::kCheckinKey, 0) ==
           localDayOf(now).key();
}

void showCheckinCalendar(engine::Node* calendar, int64_t now, bool claimedToday) {
    if (!calendar) return;
    const int today = weekdayOf(now);
    for (int i = 0; i < kDays; ++i) {
        engine::Node* day = calendar->getChildByTag(i);
        if (!day) continue;
        const bool claimed = i == 0 && claimedToday;
        if (auto* card = dynamic_cast<engine::Scale9Sprite*>(day->getChildByTag(kCard)))
            if (engine::RefPtr<engine::SpriteFrame> frame =
                    engine::SpriteFrameCache::getInstance().getSpriteFrameByName(
                        claimed  ? "images/day_card_claimed.png"
                        : i == 0 ? "images/day_card_today.png"
                                 : "images/day_card.png")) {
                // The size is read before the frame is swapped and set again afterwards, so the
                // card keeps its laid-out size whatever the new picture measures.
                engine::Size size = card->getPreferredSize();
                card->setSpriteFrame(frame);
                card->setPreferredSize(size);
            }
        // Later names wrap around the week: on a Friday (5), card 1 asks for weekday_6 and card 2
        // for (5 + 2) % 7, weekday_0.
        base::setLabelString(
            day->getChildByTag(kDayName),
            i == 0 ? base::LocalizedString("checkin_today", "")
                   : base::LocalizedString(
                         ("weekday_" + std::to_string((today + i) % kDays)).c_str(), ""));
        base::setLabelString(day->getChildByTag(kReward),
                             claimed ? std::string(base::LocalizedString("checkin_claimed", ""))
                                     : "+" + std::to_string(CheckinLayer::kReward));
        if (engine::Node* tick = day->getChildByTag(kTick)) tick->setVisible(claimed);
        if (engine::Node* coin = day->getChildByTag(kCoin)) coin->setVisible(!claimed);
    }
}

}  // namespace online
