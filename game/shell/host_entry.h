#pragma once
// What the host's native entry points do, whichever bridge carried them (the JVM library, the
// desktop host). They may be called on any thread: each logs its name at once and posts its
// effect to the main-thread queue, so the profile and the share listeners are only touched on
// the main thread, in the order the calls came.

#include <string>

namespace shell {

// Coins the host granted (offer wall): added, and reported as a reward "积分墙".
void hostAddCoins(int coins);
// Coins for installing a recommended app: paid once per key (a settings-store flag under the
// key), reported as "下载推荐". An empty key or negative coins are refused.
void hostAwardApkCoins(const std::string& key, int coins);
void hostShareStart();
// The result of a share: every share listener is told (err 200: completed).
void hostShareComplete(int platform, int err, const std::string& des);
void hostActCreate();
// The parts of the screen the phone covers (status bar or notch, gesture bar), in frame pixels:
// screens built from then on keep their bars clear of them.
void hostSafeAreaInsets(int topPixels, int bottomPixels);

}  // namespace shell
