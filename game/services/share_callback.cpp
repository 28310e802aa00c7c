#include "services/share_callback.h"

#include <algorithm>

namespace services {

std::vector<ShareCallback*> g_ShareCallbacks;

void addShareCallback(ShareCallback* callback) {
    if (callback && std::find(g_ShareCallbacks.begin(), g_ShareCallbacks.end(), callback) ==
                        g_ShareCallbacks.end())
        g_ShareCallbacks.push_back(callback);
}

void removeShareCallback(ShareCallback* callback) {
    g_ShareCallbacks.erase(std::remove(g_ShareCallbacks.begin(), g_ShareCallbacks.end(), callback),
                           g_ShareCallbacks.end());
}

void notifyShareCallbacks(int err, const char* des) {
    // A copy, so listeners leaving during the call do not disturb the loop; each is asked only
    // while it is still listed.
    std::vector<ShareCallback*> listeners = g_ShareCallbacks;
    for (ShareCallback* l : listeners)
        if (std::find(g_ShareCallbacks.begin(), g_ShareCallbacks.end(), l) !=
            g_ShareCallbacks.end())
            l->onUmShared(err, des ? des : "");
}

}  // namespace services
