#include "screens/pending_dialogs.h"

#include "engine/base/log.h"
#include "screens/pause_layer.h"

namespace screens {

namespace {
std::vector<std::string>& requests() {
    static std::vector<std::string> list;
    return list;
}

void record(const char* dialog) {
    ELOGI("Screens", "not built yet: %s", dialog);
    requests().emplace_back(dialog);
}
}  // namespace

void openSettingsDialog(engine::Node& parent, int z) {
    if (engine::RefPtr<PauseLayer> dialog = PauseLayer::getLayer()) parent.addChild(dialog, z);
}
void openBuyLivesDialog(engine::Node&, int) {
    record("AddHeartLayer");
}
void openCoinShopDialog(engine::Node&, int) {
    record("GetCoinsLayout");
}
void openNoCoinsDialog(engine::Node&, int) {
    record("NoCoinsLayout");
}
void openCheckinDialog(engine::Node&, int) {
    record("CheckinLayer");
}
void openCouponDialog(engine::Node&, int) {
    record("EditBoxDialog");
}

const std::vector<std::string>& pendingDialogRequests() {
    return requests();
}
void clearPendingDialogRequests() {
    requests().clear();
}

}  // namespace screens
