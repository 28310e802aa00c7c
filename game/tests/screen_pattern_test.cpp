// The pattern every screen and dialog shares: modal dialogs take every touch before anything
// beneath them, the upper of two dialogs gets the touches, buttons are styled and localized,
// and a member of the wrong kind is reported and left empty.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/text/label_bmfont.h"
#include "engine/ui/menu.h"
#include "engine/ui/menu_item.h"
#include "scene_harness.h"
#include "screens/screen_stack.h"
#include "ui/dialog_layer.h"
#include "ui/toast.h"

namespace {

using engine::RefPtr;

// A dialog with a title and a row of buttons, as the real dialogs are.
class TestDialog : public ui::DialogLayer {
public:
    static constexpr const char* kUIFile = "TestDialog.ui";
    // Same string as the class attribute of the root Layer in dialogXml; change both together.
    static constexpr const char* kClassName = "TestDialog";
    static RefPtr<TestDialog> create() { return RefPtr<TestDialog>(new TestDialog()); }
    const char* registeredName() const override { return kClassName; }

    bool assignMember(const std::string& name, engine::Node* node) override {
        using engine::ui::bindMember;
        // Tried in turn until one bindMember returns true, so lbTitle is looked at only when the
        // name was not taken as layerButtons.
        return bindMember(name, node, "layerButtons", layerButtons) ||
               bindMember(name, node, "lbTitle", lbTitle);
    }
    engine::ControlHandler resolveControlHandler(const std::string& name) override {
        return engine::ui::bindControlHandler(name, "onButtonClicked", this,
                                              &TestDialog::onButtonClicked);
    }
    void onNodeLoaded() override {
        // Needs layerButtons already bound, which is why the buttons are gathered here and not in
        // the constructor.
        collectButtons(layerButtons.get(), ui::ButtonScheme::TwoStates);
    }
    void onButtonClicked(engine::Node* sender, engine::ControlEvent) {
        // Recorded before close(), and tests hold their own RefPtr, so the click can still be read
        // after the dialog has left its parent.
        clicks.push_back(clickHead(sender));
        if (sender->getTag() == 0) close();
    }

    RefPtr<engine::Layer> layerButtons;
    RefPtr<engine::LabelBMFont> lbTitle;
    std::vector<int> clicks;
};

// Buttons at (160, 200) tag 0 "btn_close", (160, 300) tag 1 disabled; the title is a sprite in
// the wrong-kind variant.
std::string dialogXml(bool wrongTitle) {
    // Both variants carry the member name lbTitle and differ only in the kind of node, which is
    // what the wrong-kind test depends on.
    std::string title =
        wrongTitle
            ? R"(<Sprite member="lbTitle" frame="images/white.png" x="160" y="400"/>)"
            : R"(<LabelBMFont member="lbTitle" text="x" font="font/font_button.fnt" x="160" y="400"/>)";
    // Tests tap these coordinates directly, so moving a button means changing them as well. The
    // point (40, 60) used as "outside" lies 140 points below the lower button's position, and that
    // button is only 44 high.
    return R"(<ui sheets="share/images.plist"><Layer class="TestDialog">)" + title + R"(
      <Layer member="layerButtons">
        <ControlButton tag="0" title="btn_close" background="images/btn_green.png" width="120" height="44"
                       x="160" y="200" onTouchUpInside="onButtonClicked"/>
        <ControlButton tag="1" title="btn_ok" background="images/btn_green.png" width="120" height="44"
                       x="160" y="300" enabled="false" onTouchUpInside="onButtonClicked"/>
      </Layer></Layer></ui>)";
}

// The screen below: a menu item over the whole screen and a touch counter at priority 0.
class Beneath : public engine::Layer {
public:
    static RefPtr<Beneath> create() {
        RefPtr<Beneath> b(new Beneath());
        b->setTouchMode(TouchMode::OneByOne);
        b->setTouchEnabled(true);
        // The callback captures a raw pointer: a RefPtr would make the layer own itself through
        // menu, item and callback, and it would not be freed.
        RefPtr<engine::MenuItem> item =
            engine::MenuItem::create([b = b.get()](engine::Node*) { ++b->menuFired; });
        // Matches the frame chosen in the fixture's SetUp: 640 pixels over the 320-point design
        // width is a scale of 2, so 960 pixels are 480 points.
        item->setContentSize({320, 480});
        item->setPosition(160, 240);
        RefPtr<engine::Menu> menu = engine::Menu::create();
        menu->addChild(item);
        b->addChild(menu);
        return b;
    }
    bool touchBegan(engine::Touch*) override {
        ++touches;
        return true;
    }
    int touches = 0;
    int menuFired = 0;
};

// Runs a plain Beneath screen in place of a level. The inherited `scene` stays null here, so the
// board helpers are not usable and settle() returns after a single frame.
class ScreenPatternTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        // Comes first because it resets the director and creates the driver that the lines below
        // use.
        SceneTest::SetUp();
        engine::Director::getInstance().setFrameSize({640, 960});
        beneath = Beneath::create();
        RefPtr<engine::Scene> s = engine::Scene::create();
        s->addChild(beneath);
        engine::Director::getInstance().runWithScene(s);
        driver->step();
    }
    RefPtr<TestDialog> openDialog() {
        RefPtr<TestDialog> d = ui::LayerLoader<TestDialog>::loadString(dialogXml(false));
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value. A
        // failed load therefore comes back as null, and tests check the result before using it.
        EXPECT_TRUE(d);
        // Order 50 puts the dialog above the menu, which was added with the default order. Two
        // dialogs opened this way share the order, and the later one lies on top.
        if (d) beneath->addChild(d, 50);
        driver->step();
        return d;
    }
    RefPtr<Beneath> beneath;
};

TEST_F(ScreenPatternTest, ModalDialogSwallowsEveryTouch) {
    RefPtr<TestDialog> dialog = openDialog();
    ASSERT_TRUE(dialog);
    // Outside every button, and on the disabled button: claimed, nothing reacts.
    driver->tap({40, 60});
    driver->drag({160, 300}, {200, 300});
    EXPECT_EQ(beneath->touches, 0);
    EXPECT_EQ(beneath->menuFired, 0);
    EXPECT_TRUE(dialog->clicks.empty());
    // The close button fires once and removes the dialog; then the screen takes touches again.
    driver->tap({160, 200});
    EXPECT_EQ(dialog->clicks, std::vector<int>{0});
    EXPECT_EQ(dialog->getParent(), nullptr);
    driver->step();
    driver->tap({40, 60});
    // The tap may be taken by the menu item or by the layer's own touchBegan; the sum of 1 accepts
    // either, but not both and not neither.
    EXPECT_EQ(beneath->menuFired + beneath->touches, 1);
}

TEST_F(ScreenPatternTest, TheUpperOfTwoDialogsTakesTheTouches) {
    RefPtr<TestDialog> lower = openDialog();
    RefPtr<TestDialog> upper = openDialog();
    ASSERT_TRUE(lower && upper);
    std::vector<ui::DialogLayer*> open = screens::openDialogs();
    ASSERT_EQ(open.size(), 2u);
    // The list runs from the lowest dialog to the topmost, so the one opened last is at the back.
    EXPECT_EQ(open.back(), upper.get());

    // Both dialogs have their close button at the same point, so this one tap shows which of them
    // receives touches. Closing the upper one lets the same tap reach the lower one next.
    driver->tap({160, 200});
    EXPECT_TRUE(lower->clicks.empty());
    EXPECT_EQ(upper->clicks, std::vector<int>{0});
    driver->step();
    driver->tap({160, 200});
    EXPECT_EQ(lower->clicks, std::vector<int>{0});
    EXPECT_EQ(beneath->touches + beneath->menuFired, 0);
}

TEST_F(ScreenPatternTest, ButtonsAreStyledAndLocalized) {
    RefPtr<TestDialog> dialog = openDialog();
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->getButtons().size(), 2u);
    engine::ControlButton* close = dialog->getButtons()[0].get();
    // The XML title is the key "btn_close"; the text comes from the "en" resources that the
    // harness loads in SetUp.
    EXPECT_EQ(close->getTitleForState(engine::ControlState::Normal), "Close");
    for (auto s : {engine::ControlState::Normal, engine::ControlState::Highlighted}) {
        EXPECT_EQ(close->getTitleBMFontForState(s), "font/font_button.fnt");
        engine::Color3B c = close->getTitleColorForState(s);
        // A channel holds at most 255, so the sum 765 is reached only by pure white.
        EXPECT_EQ(c.r + c.g + c.b, 3 * 255);
    }
    EXPECT_EQ(dialog->getButtons()[1]->getTitleForState(engine::ControlState::Normal), "OK");
}

TEST_F(ScreenPatternTest, MemberOfTheWrongKindIsReportedAndLeftEmpty) {
    std::vector<std::string> lines;
    engine::setLogSink([&](engine::LogPriority, const std::string&, const std::string& line) {
        lines.push_back(line);
    });
    RefPtr<TestDialog> dialog = ui::LayerLoader<TestDialog>::loadString(dialogXml(true));
    // The sink refers to the local `lines`, so it is taken out before the first ASSERT, which
    // could leave the test early.
    engine::setLogSink({});
    ASSERT_TRUE(dialog);
    // The mismatch costs only this member: the dialog still loads and layerButtons is bound.
    EXPECT_FALSE(dialog->lbTitle);
    EXPECT_TRUE(dialog->layerButtons);
    bool reported = false;
    for (auto& l : lines)
        reported |= l.find("member 'lbTitle' is not a LabelBMFont") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST_F(ScreenPatternTest, ToastsFadeAndGoAndNeverQueue) {
    ui::showBannerToast(*beneath, "one", 1.0f);
    ui::showBannerToast(*beneath, "two", 1.0f);
    auto toasts = [&] {
        int n = 0;
        // The comparison adds 1 for a child with the toast name and 0 for the others.
        for (auto& c : beneath->getChildren()) n += c->getName() == ui::kToastName;
        return n;
    };
    EXPECT_EQ(toasts(), 2);
    // Both toasts were shown at the same moment. They are still there after 1.4 s and both gone
    // after 1.6 s; had the second waited for the first, it would outlast this check.
    driver->advance(1.4);
    EXPECT_EQ(toasts(), 2);
    driver->advance(0.2);
    EXPECT_EQ(toasts(), 0);

    // The dialogs' variant goes to the owner's parent, and nowhere without one.
    RefPtr<TestDialog> dialog = openDialog();
    // The dialog's parent is `beneath`, so the toast turns up among the children that toasts()
    // counts.
    ui::showSystemToast(*dialog, "hi", 1.0f);
    EXPECT_EQ(toasts(), 1);
    // Loaded but not added to a parent, so the toast has nowhere to go: the child count of `loose`
    // stays as it was, and `beneath` keeps just the earlier toast.
    RefPtr<TestDialog> loose = ui::LayerLoader<TestDialog>::loadString(dialogXml(false));
    size_t before = loose->getChildrenCount();
    ui::showSystemToast(*loose, "hi", 1.0f);
    EXPECT_EQ(loose->getChildrenCount(), before);
    EXPECT_EQ(toasts(), 1);
}

}  // namespace
