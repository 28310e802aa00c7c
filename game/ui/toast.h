#pragma once
// The short banner that tells the player something and goes by itself: an empty node holding a
// "title_bg.png" sprite and a label, both centred on it. It fades in over 0.25 s, stays for
// `seconds`, fades out over 0.25 s and removes itself. Toasts do not queue: several may show at
// once.

#include <string>

namespace engine {
class Node;
}

namespace ui {

// The level map's variant: at (160, screen height / 2) in "font/font_banner.fnt", added to the
// owner itself at z-order 1000.
void showBannerToast(engine::Node& owner, const std::string& text, float seconds);

// The dialogs' variant: at (160, 100) in the system font ("Helvetica", 14, black), added to the
// owner's parent at z-order 1000; nothing when the owner has no parent.
void showSystemToast(engine::Node& owner, const std::string& text, float seconds);

// Name of a toast node (tests and the headless dump look for it).
inline constexpr const char* kToastName = "toast";

}  // namespace ui
