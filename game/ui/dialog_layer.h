#pragma once
// A modal dialog: while it is in the running scene it takes every touch at priority -129 (before
// any menu at -128 or screen below), offers a new touch to its buttons and swallows it whether a
// button took it or not, so nothing beneath a dialog ever reacts. Among dialogs of equal
// priority the one registered last is asked first: the upper of two stacked dialogs gets every
// touch until it closes.

#include "ui/screen_layer.h"

namespace ui {

class DialogLayer : public ScreenLayer {
public:
    static constexpr int kTouchPriority = -129;

    void onEnter() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override { forwardTouchMoved(touch); }
    void touchEnded(engine::Touch* touch) override { forwardTouchEnded(touch); }
    void touchCancelled(engine::Touch* touch) override { forwardTouchCancelled(touch); }

    // Removes the dialog from its parent, which also ends its touch handling.
    void close();
    // The back key while this dialog is the topmost one: what its close button does.
    virtual void onBackKey() { close(); }

protected:
    DialogLayer();
};

}  // namespace ui
