/*
 * Opens the shared dialogs on a given parent node. Apart from settings, the openers first log the
 * dialog's class name and append it to one list, then load the dialog and add it if loading
 * succeeded. The list grows until clearPendingDialogRequests empties it.
 */
#include "screens/pending_dialogs.h"

#include "engine/base/log.h"
#include "online/add_heart_layer.h"
#include "online/checkin_layer.h"
#include "online/edit_box_dialog.h"
#include "online/get_coins_layout.h"
#include "online/no_coins_layout.h"
#include "screens/pause_layer.h"
#include "screens/screen_stack.h"

namespace screens {

namespace {
std::vector<std::string>& requests() {
    // Created on the first call and shared by record, the getter and the clear function.
    static std::vector<std::string> list;
    return list;
}

void record(const char* dialog) {
    ELOGI("Screens", "open: %s", dialog);
    requests().emplace_back(dialog);
}
}  // namespace

void openSettingsDialog(engine::Node& parent, int z) {
    // Looks only at dialogs under this parent; a second request there is dropped without a record.
    for (ui::DialogLayer* open : dialogsUnder(&parent))
        if (dynamic_cast<PauseLayer*>(open)) return;  // one settings dialog at a time
    if (engine::RefPtr<PauseLayer> dialog = PauseLayer::getLayer()) parent.addChild(dialog, z);
}
void openBuyLivesDialog(engine::Node& parent, int z) {
    // Recorded before loading, so a dialog that fails to load still counts as requested.
    record("AddHeartLayer");
    if (auto dialog = online::AddHeartLayer::getLayer()) parent.addChild(dialog, z);
}
void openCoinShopDialog(engine::Node& parent, int z) {
    record("GetCoinsLayout");
    if (auto dialog = online::GetCoinsLayout::getLayer()) parent.addChild(dialog, z);
}
void openNoCoinsDialog(engine::Node& parent, int z) {
    record("NoCoinsLayout");
    if (auto dialog = online::NoCoinsLayout::getLayer()) parent.addChild(dialog, z);
}
void openCheckinDialog(engine::Node& parent, int z) {
    record("CheckinLayer");
    if (auto dialog = online::CheckinLayer::getLayer()) parent.addChild(dialog, z);
}
void openCouponDialog(engine::Node& parent, int z) {
    record("EditBoxDialog");
    if (auto dialog = online::EditBoxDialog::getLayer()) parent.addChild(dialog, z);
}

const std::vector<std::string>& pendingDialogRequests() {
    // Returns the live list, not a copy: later requests and a clear show through the reference.
    return requests();
}
void clearPendingDialogRequests() {
    requests().clear();
}

}  // namespace screens
