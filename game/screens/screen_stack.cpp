/*
 * Walks the running scene's node tree to tell which screen is showing and which dialogs lie over
 * it. The screen is looked for only among the scene's direct children, dialogs at any depth.
 * Back-key handling takes the last dialog found as the topmost.
 */
#include "screens/screen_stack.h"

#include "engine/scene/director.h"
#include "ui/dialog_layer.h"

namespace screens {

namespace {
void collect(engine::Node* node, std::vector<ui::DialogLayer*>& out) {
    // Children with negative z are drawn before their parent.
    const auto& children = node->getChildren();
    // The split needs children in ascending z order: with z -1, 0 and 5 the first loop stops at i
    // = 1, so the node itself lands between the first child and the second.
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        collect(children[i].get(), out);
    if (auto* dialog = dynamic_cast<ui::DialogLayer*>(node)) out.push_back(dialog);
    for (; i < children.size(); ++i) collect(children[i].get(), out);
}
}  // namespace

ui::ScreenLayer* runningScreen() {
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (!scene) return nullptr;
    for (const auto& child : scene->getChildren())
        if (auto* screen = dynamic_cast<ui::ScreenLayer*>(child.get()))
            if (!dynamic_cast<ui::DialogLayer*>(screen)) return screen;
    return nullptr;
}

std::vector<ui::DialogLayer*> dialogsUnder(engine::Node* root) {
    std::vector<ui::DialogLayer*> out;
    if (root) collect(root, out);
    return out;
}

std::vector<ui::DialogLayer*> openDialogs() {
    return dialogsUnder(engine::Director::getInstance().getRunningScene());
}

bool passBackToTopDialog() {
    std::vector<ui::DialogLayer*> dialogs = openDialogs();
    if (dialogs.empty()) return false;
    // Holds a reference through the call, since onBackKey may close the dialog.
    engine::RefPtr<ui::DialogLayer> top(dialogs.back());
    top->onBackKey();
    return true;
}

}  // namespace screens
