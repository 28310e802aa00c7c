#pragma once
// How the screens open the dialogs they share: settings (PauseLayer, built here), and those of
// services/: buy lives (AddHeartLayer), coin shop (GetCoinsLayout), not enough coins
// (NoCoinsLayout), daily tasks (CheckinLayer) and the coupon code (EditBoxDialog). Each of those
// also logs the request and keeps it in order, so tests and the headless runner can see what was
// asked.

#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace screens {

// PauseLayer::getLayer() added to `parent` at z-order `z`.
void openSettingsDialog(engine::Node& parent, int z);
// AddHeartLayer::getLayer().
void openBuyLivesDialog(engine::Node& parent, int z);
// GetCoinsLayout::getLayer().
void openCoinShopDialog(engine::Node& parent, int z);
// NoCoinsLayout::getLayer().
void openNoCoinsDialog(engine::Node& parent, int z);
// CheckinLayer::getLayer().
void openCheckinDialog(engine::Node& parent, int z);
// EditBoxDialog::getLayer().
void openCouponDialog(engine::Node& parent, int z);

// What the stand-ins were asked, in order, by class name ("AddHeartLayer", "EditBoxDialog" ...).
const std::vector<std::string>& pendingDialogRequests();
void clearPendingDialogRequests();

}  // namespace screens
