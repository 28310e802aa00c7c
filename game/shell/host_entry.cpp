#include "shell/host_entry.h"

#include "data/game_data.h"
#include "engine/base/log.h"
#include "engine/base/task_queue.h"
#include "engine/io/settings_store.h"
#include "engine/scene/director.h"
#include "services/analytics.h"
#include "services/share_callback.h"

namespace shell {
namespace {
constexpr const char* kTag = "HostEntry";

// Always through the queue, also on the main thread, so an entry's effect never runs inside
// whatever the main thread is doing at the moment.
void later(engine::TaskQueue::Task task) {
    engine::mainThreadQueue().post(std::move(task));
}
}  // namespace

void hostAddCoins(int coins) {
    ELOGD(kTag, "Java_org_quorvel_game_MainActivity_addCoins: %d", coins);
    later([coins] {
        data::GameData::getInstance()->addCoinsCount(coins);
        services::analytics::GAVirtualCurrency::onReward(coins, "积分墙");
    });
}

void hostAwardApkCoins(const std::string& key, int coins) {
    ELOGD(kTag, "Java_org_quorvel_game_MainActivity_awardApkCoins: %s %d", key.c_str(), coins);
    if (key.empty() || coins < 0) {
        ELOGW(kTag, "awardApkCoins refused: key '%s', coins %d", key.c_str(), coins);
        return;
    }
    // Read, pay and mark in one main-thread task: two awards for one key can never both pay.
    later([key, coins] {
        engine::SettingsStore& store = engine::SettingsStore::getInstance();
        if (store.getBoolForKey(key, false)) return;
        {
            // Paid and marked in one commit: a kill between them would pay the key again.
            engine::SettingsStore::Batch batch(store);
            data::GameData::getInstance()->addCoinsCount(coins);
            store.setBoolForKey(key, true);
        }
        services::analytics::GAVirtualCurrency::onReward(coins, "下载推荐");
    });
}

void hostShareStart() {
    ELOGD(kTag, "Java_org_quorvel_game_MainActivity_onShareStart");
}

void hostShareComplete(int platform, int err, const std::string& des) {
    ELOGD(kTag, "Java_org_quorvel_game_MainActivity_onShareComplete: platform %d, err %d, des %s",
          platform, err, des.c_str());
    later([err, des] { services::notifyShareCallbacks(err, des.c_str()); });
}

void hostSafeAreaInsets(int topPixels, int bottomPixels) {
    ELOGD(kTag, "Java_org_quorvel_game_MainActivity_setSafeInsets: %d %d", topPixels, bottomPixels);
    later([topPixels, bottomPixels] {
        engine::Director& director = engine::Director::getInstance();
        float scale = director.getFrameScale();
        if (!(scale > 0)) return;
        director.setSafeAreaInsets(static_cast<float>(topPixels) / scale,
                                   static_cast<float>(bottomPixels) / scale);
    });
}

void hostActCreate() {
    ELOGD(kTag, "Java_org_quorvel_game_MainActivity_onActCreate");
}

}  // namespace shell
