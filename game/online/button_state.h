#pragma once
// A button that cannot be used must look it: the three-state styling gives disabled buttons the
// same white title on the same picture, so a disabled button is also drawn faded.

#include "engine/ui/control_button.h"

namespace online {

inline void setButtonUsable(engine::ControlButton* button, bool usable) {
    if (!button) return;
    button->setEnabled(usable);
    button->setOpacity(usable ? 255 : 110);
}

}  // namespace online
