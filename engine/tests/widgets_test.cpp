/*
 * Plays simulated touches and typed text into buttons, menus, scroll views and edit boxes and
 * checks how they react. A test adds its widgets to the fixture's scene, drives them with taps,
 * drags or single touch steps, then reads back the widget's state or a vector its callbacks
 * filled. ModalDialog takes touches first and forwards them by hand, so buttons and edit boxes are
 * tried both directly and through a parent. Scroll glides, bounces and timed moves need the test
 * to advance the driver before their end state can be checked.
 */
#include <string>
#include <vector>

#include "engine/scene/text_input.h"
#include "engine/ui/control_button.h"
#include "engine/ui/edit_box.h"
#include "engine/ui/menu.h"
#include "engine/ui/scroll_view.h"
#include "test_support.h"

using namespace engine;

namespace {

// A dialog as the screens build them: takes every touch at -129, swallows, and hands the touch to
// the first of its buttons that accepts it.
class ModalDialog : public Layer {
public:
    static RefPtr<ModalDialog> create() { return RefPtr<ModalDialog>(new ModalDialog()); }
    bool touchBegan(Touch* t) override {
        // touchEnded leaves active set, so it is cleared here; otherwise a touch that no button
        // accepts would send its moves and release to the button of an earlier touch.
        active = nullptr;
        for (ControlButton* b : buttons) {
            if (b->onTouchBegan(t)) {
                active = b;
                break;
            }
        }
        // Claims the touch even when no button took it. MenuUnderAModalLayerGetsNothing relies on
        // this with an empty button list.
        return true;
    }
    void touchMoved(Touch* t) override {
        if (active) active->onTouchMoved(t);
    }
    void touchEnded(Touch* t) override {
        if (active) active->onTouchEnded(t);
    }
    void touchCancelled(Touch* t) override {
        if (active) active->onTouchCancelled(t);
    }
    // Borrowed pointers in order of preference; the tests hold the references. An EditBox can be
    // listed as well, since it converts to ControlButton*.
    std::vector<ControlButton*> buttons;
    ControlButton* active = nullptr;

private:
    ModalDialog() {
        setTouchMode(TouchMode::OneByOne);
        setTouchPriority(TouchDispatcher::kDialogPriority);
        setSwallowsTouches(true);
        setTouchEnabled(true);
    }
};

// The handler records the sender's tag, so the vector shows both which button fired and how often.
// It keeps the raw pointer, so the vector must outlive every touch the button can still receive.
RefPtr<ControlButton> makeButton(Vec2 centre, int tag, std::vector<int>* fired) {
    auto b = ControlButton::create("ok", "");
    b->setPreferredSize({100, 40});
    b->setPosition(centre);
    b->setTag(tag);
    b->addHandler(ControlEvent::TouchUpInside,
                  [fired](Node* s, ControlEvent) { fired->push_back(s->getTag()); });
    return b;
}

RefPtr<Menu> makeMenu(std::vector<int>* fired) {
    auto menu = Menu::create();
    for (int tag : {0, 1}) {
        auto item = MenuItem::create([fired](Node* s) { fired->push_back(s->getTag()); });
        item->setContentSize({60, 30});
        // The items sit at x 60 and 160 and are 60 wide, which leaves a gap of 40 between them, so
        // a touch can never be on both.
        item->setPosition(60.0f + 100.0f * tag, 300);
        menu->addChild(item, 0, tag);
    }
    return menu;
}

class WidgetsTest : public engine::testing::EngineTest {};

}  // namespace

TEST_F(WidgetsTest, ForwardedButtonFiresOnceOnReleaseInsideOnly) {
    std::vector<int> fired;
    auto dialog = ModalDialog::create();
    auto button = makeButton({160, 240}, 5, &fired);
    dialog->addChild(button);
    dialog->buttons.push_back(button.get());
    scene->addChild(dialog);

    driver->tap({170, 250});
    EXPECT_EQ(fired, (std::vector<int>{5}))
        << "once: the dialog swallows, so the button's own handler sees nothing";

    fired.clear();
    driver->drag({160, 240}, {160, 400});
    EXPECT_TRUE(fired.empty()) << "the finger left the button before release";
    EXPECT_FALSE(button->isHighlighted());

    // Separate steps instead of drag(), because the highlight has to be read while the finger is
    // still down.
    driver->touchDown({160, 240});
    driver->touchMove({160, 400});
    EXPECT_FALSE(button->isHighlighted());
    driver->touchMove({165, 245});
    EXPECT_TRUE(button->isHighlighted()) << "coming back highlights again";
    driver->touchUp({165, 245});
    EXPECT_EQ(fired, (std::vector<int>{5}));

    fired.clear();
    button->setEnabled(false);
    driver->tap({160, 240});
    // Enabled again before hiding, so the second tap is refused for being hidden alone; one check
    // after both taps covers the two cases.
    button->setEnabled(true);
    button->setVisible(false);
    driver->tap({160, 240});
    EXPECT_TRUE(fired.empty()) << "disabled or hidden buttons take no touch";
}

TEST_F(WidgetsTest, ButtonUsedDirectlyHandlesItsOwnTouches) {
    std::vector<int> fired;
    auto button = makeButton({160, 240}, 3, &fired);
    scene->addChild(button);
    driver->tap({160, 240});
    driver->tap({10, 10});
    EXPECT_EQ(fired, (std::vector<int>{3}));
    // The vector is not cleared, so the check below still expects the single 3 from the first tap.
    driver->touchDown({160, 240});
    driver->touchCancel({160, 240});
    EXPECT_EQ(fired, (std::vector<int>{3})) << "a cancelled touch fires nothing";
}

TEST_F(WidgetsTest, MenuSelectsFiresOnReleaseAndObeysItsFlags) {
    std::vector<int> fired;
    auto menu = makeMenu(&fired);
    scene->addChild(menu);

    driver->tap({60, 300});
    EXPECT_EQ(fired, (std::vector<int>{0}));

    fired.clear();
    driver->touchDown({60, 300});
    EXPECT_EQ(menu->getSelectedItem(), menu->getChildByTag(0));
    driver->touchMove({160, 300});
    EXPECT_EQ(menu->getSelectedItem(), menu->getChildByTag(1))
        << "the selection follows the finger";
    driver->touchMove({160, 100});
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    driver->touchUp({160, 100});
    EXPECT_TRUE(fired.empty()) << "released on no item";

    // The menu's flag is tried first with its items enabled, then an item's flag with the menu
    // enabled again, so each flag is shown to block a tap by itself.
    menu->setEnabled(false);
    driver->tap({60, 300});
    menu->setEnabled(true);
    static_cast<MenuItem*>(menu->getChildByTag(1))->setEnabled(false);
    driver->tap({160, 300});
    EXPECT_TRUE(fired.empty());
}

TEST_F(WidgetsTest, MenuUnderAModalLayerGetsNothing) {
    std::vector<int> fired;
    scene->addChild(makeMenu(&fired));
    auto dialog = ModalDialog::create();
    scene->addChild(dialog);
    driver->tap({60, 300});
    EXPECT_TRUE(fired.empty());
    dialog->removeFromParent();
    driver->tap({60, 300});
    EXPECT_EQ(fired, (std::vector<int>{0})) << "closing the dialog gives the menu its touches back";
}

TEST_F(WidgetsTest, ScrollViewDragsWithinLimitsAndAnimatesOffsets) {
    auto view = ScrollView::create({320, 200});
    view->setContainerSize({960, 200});
    view->setDirection(ScrollView::Direction::Horizontal);
    view->setBounceable(false);
    view->setPosition(0, 100);
    scene->addChild(view);
    // The lowest offset is view width minus container width: 320 - 960 = -640, where the
    // container's right edge meets the view's.
    EXPECT_EQ(view->minContainerOffset(), Vec2(-640, 0));

    // The finger goes 200 left and 50 up; the x offset must follow by at least 200 while y stays
    // at 0.
    driver->drag({300, 200}, {100, 250}, 4);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 0) << "horizontal only";
    EXPECT_LE(view->getContentOffset().x, -200);
    driver->advance(3);
    float afterGlide = view->getContentOffset().x;
    EXPECT_GE(afterGlide, -640);
    EXPECT_FALSE(view->isScrolling());

    // Two pulls of 200 back towards the start, then time for the glide to run out; with bouncing
    // off the offset has to end at exactly 0.
    driver->drag({100, 200}, {300, 200}, 4);
    driver->drag({100, 200}, {300, 200}, 4);
    driver->advance(3);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0)) << "no bounce: stops at the start";

    // The view covers y from 100 to 300, so a touch at y 50 starts below it.
    driver->drag({100, 50}, {300, 50}, 4);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0)) << "a touch outside the view is not taken";

    view->setContentOffsetInDuration({-320, 0}, 0.2f);
    // Halfway through the 0.2 move the offset must still be short of -320; the next 0.2 brings the
    // total to 0.3, past the end of the move.
    driver->advance(0.1);
    EXPECT_GT(view->getContentOffset().x, -320);
    EXPECT_TRUE(view->isScrolling());
    driver->advance(0.2);
    EXPECT_EQ(view->getContentOffset(), Vec2(-320, 0));

    view->setTouchEnabled(false);
    driver->drag({300, 200}, {100, 200}, 4);
    EXPECT_EQ(view->getContentOffset(), Vec2(-320, 0)) << "its own touch handling is off";
}

TEST_F(WidgetsTest, ScrollViewBouncesBackPastItsEnds) {
    auto view = ScrollView::create({320, 200});
    view->setContainerSize({320, 600});
    view->setDirection(ScrollView::Direction::Vertical);
    scene->addChild(view);
    driver->touchDown({160, 100});
    driver->touchMove({160, 150});
    driver->touchMove({160, 190});
    // Offset 0 is already the end in this direction, so the whole travel of 50 + 40 = 90 counts at
    // half: 45.
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 45) << "pulled past the end at half speed";
    driver->touchUp({160, 190});
    driver->advance(1);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
}

namespace {

struct BoxDelegate : EditBoxDelegate {
    std::vector<std::string> changes;
    std::vector<std::string> returns;
    void editBoxTextChanged(EditBox*, const std::string& t) override { changes.push_back(t); }
    // Reads the text from the box during the call, which shows that it is already up to date when
    // the return is reported.
    void editBoxReturn(EditBox* b) override { returns.push_back(b->getText()); }
};

}  // namespace

TEST_F(WidgetsTest, EditBoxTakesTypedTextUpToItsLimit) {
    BoxDelegate delegate;
    auto box = EditBox::create({120, 30}, "");
    box->setPosition(160, 240);
    box->setMaxLength(4);
    box->setPlaceHolder("code");
    box->setDelegate(&delegate);
    scene->addChild(box);
    EXPECT_TRUE(box->getPlaceholderLabel()->isVisible());

    driver->tap({160, 240});
    ASSERT_TRUE(box->isEditing());
    EXPECT_TRUE(TextInput::isActive());
    TextInput::deliverText("ab");
    // Two of the four places are left after "ab", so "c" and "é" fit and "xyz" is dropped. The
    // result is four characters but five bytes, so a limit counted in bytes would fail here.
    TextInput::deliverText("c\xC3\xA9xyz");  // é is one character
    EXPECT_EQ(box->getText(), "abc\xC3\xA9");
    TextInput::deliverKey(TextInput::Key::Backspace);
    EXPECT_EQ(box->getText(), "abc") << "backspace removes a whole character";
    EXPECT_FALSE(box->getPlaceholderLabel()->isVisible());
    TextInput::deliverKey(TextInput::Key::Return);
    EXPECT_EQ(delegate.returns, (std::vector<std::string>{"abc"}));
    EXPECT_FALSE(TextInput::isActive());
    // One change is reported per delivered text or backspace, not per character, and Return adds
    // none.
    EXPECT_EQ(delegate.changes, (std::vector<std::string>{"ab", "abc\xC3\xA9", "abc"}));

    // Text set from code is cut to the same limit: the first 4 of 6 characters stay.
    box->setText("123456");
    EXPECT_EQ(box->getText(), "1234");
}

TEST_F(WidgetsTest, EditBoxForwardedByADialogOpensTheKeyboard) {
    auto dialog = ModalDialog::create();
    auto box = EditBox::create({120, 30}, "");
    box->setPosition(160, 240);
    dialog->addChild(box);
    dialog->buttons.push_back(box.get());
    scene->addChild(dialog);
    driver->tap({160, 240});
    EXPECT_TRUE(box->isEditing());
    TextInput::deliverText("x");
    EXPECT_EQ(box->getText(), "x");
    // Removes the parent, not the box itself, so the box has to notice that it left along with the
    // dialog.
    dialog->removeFromParent();
    EXPECT_FALSE(TextInput::isActive()) << "a box that leaves the screen gives the keyboard up";
}
