#include "ui/screen_layer.h"

#include "base/localized_string.h"
#include "services/sound.h"

namespace ui {

namespace {
constexpr const char* kButtonFont = "font/font_button.fnt";
constexpr engine::Color3B kWhite{255, 255, 255};

std::string replaceFirst(std::string text, const char* marker, const std::string& with) {
    if (auto at = text.find(marker); at != std::string::npos) text.replace(at, 2, with);
    return text;
}
}  // namespace

ScreenLayer* ScreenLayer::owning(engine::Node* node) {
    for (; node; node = node->getParent())
        if (auto* screen = dynamic_cast<ScreenLayer*>(node)) return screen;
    return nullptr;
}

void ScreenLayer::collectButtons(engine::Node* container, ButtonScheme scheme) {
    if (!container) return;
    for (const auto& child : container->getChildren())
        if (auto* button = dynamic_cast<engine::ControlButton*>(child.get()))
            collectButton(button, scheme);
}

void ScreenLayer::collectButton(engine::ControlButton* button, ButtonScheme scheme) {
    if (!button) return;
    std::vector<engine::ControlState> states{engine::ControlState::Normal,
                                             engine::ControlState::Highlighted};
    if (scheme == ButtonScheme::ThreeStates) states.push_back(engine::ControlState::Disabled);
    for (engine::ControlState s : states) {
        button->setTitleColorForState(kWhite, s);
        button->setTitleBMFontForState(kButtonFont, s);
    }
    // The file holds the key as the title.
    std::string key = button->getTitleForState(engine::ControlState::Normal);
    button->setTitleForState(base::LocalizedString(key.c_str(), ""), engine::ControlState::Normal);
    addButton(button);
}

void ScreenLayer::addButton(engine::ControlButton* button) {
    if (button) buttons.emplace_back(button);
}

int ScreenLayer::clickHead(engine::Node* sender) {
    int tag = sender ? sender->getTag() : -1;
    services::playEffectIfOn("sounds/button_click.wav");
    ELOGD("Screens", "onButtonClicked tag: %d", tag);
    return tag;
}

bool ScreenLayer::offerTouchToButtons(engine::Touch* touch) {
    activeButton = nullptr;
    activeButtonTracking = false;
    for (const auto& button : buttons) {
        activeButtonTracking = button->onTouchBegan(touch);
        if (activeButtonTracking) {
            activeButton = button.get();
            return true;
        }
    }
    return false;
}

void ScreenLayer::forwardTouchMoved(engine::Touch* touch) {
    if (activeButtonTracking && activeButton) activeButton->onTouchMoved(touch);
}

void ScreenLayer::forwardTouchEnded(engine::Touch* touch) {
    // The button's handler may close this layer; it stays alive until the call returns.
    engine::RefPtr<ScreenLayer> keep(this);
    if (activeButtonTracking && activeButton) {
        engine::RefPtr<engine::ControlButton> button(activeButton);
        activeButtonTracking = false;
        activeButton = nullptr;
        button->onTouchEnded(touch);
    }
}

void ScreenLayer::forwardTouchCancelled(engine::Touch* touch) {
    engine::RefPtr<ScreenLayer> keep(this);
    if (activeButtonTracking && activeButton) {
        engine::RefPtr<engine::ControlButton> button(activeButton);
        activeButtonTracking = false;
        activeButton = nullptr;
        button->onTouchCancelled(touch);
    }
}

std::string localizedWithNumber(const char* key, int n) {
    return replaceFirst(base::LocalizedString(key, ""), "%d", std::to_string(n));
}

std::string localizedWithText(const char* key, const std::string& text) {
    return replaceFirst(base::LocalizedString(key, ""), "%s", text);
}

}  // namespace ui
