#include "ui/toast.h"

#include <algorithm>

#include "engine/nodes/scale9_sprite.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/actions.h"
#include "engine/scene/director.h"
#include "engine/text/label_bmfont.h"
#include "engine/text/label_ttf.h"

namespace ui {

namespace {
constexpr float kFadeSeconds = 0.25f;
constexpr int kToastZ = 1000;
constexpr float kTextMargin = 32;

void onToastDismiss(engine::Node* node) {
    if (node) node->removeFromParent();
}

void present(engine::Node& parent, engine::Vec2 at, engine::RefPtr<engine::Node> label,
             float seconds) {
    engine::RefPtr<engine::Node> toast = engine::Node::create();
    toast->setName(kToastName);
    toast->setPosition(at);
    // The pill stretches (its round ends kept) to hold a text longer than the picture.
    if (engine::RefPtr<engine::Scale9Sprite> bg = engine::Scale9Sprite::create("title_bg.png")) {
        engine::Size size = bg->getOriginalSize();
        if (label) size.width = std::max(size.width, label->getContentSize().width + kTextMargin);
        bg->setPreferredSize(size);
        toast->addChild(bg);
    }
    if (label) toast->addChild(label);
    toast->setOpacity(0);
    toast->runAction(engine::Sequence::create(
        {engine::FadeIn::create(kFadeSeconds), engine::DelayTime::create(seconds),
         engine::FadeOut::create(kFadeSeconds),
         engine::CallFunc::create([](engine::Node* node) { onToastDismiss(node); })}));
    parent.addChild(toast, kToastZ);
}
}  // namespace

void showBannerToast(engine::Node& owner, const std::string& text, float seconds) {
    engine::Size screen = engine::Director::getInstance().getVisibleSize();
    engine::RefPtr<engine::LabelBMFont> label =
        engine::LabelBMFont::create(text, "font/font_banner.fnt");
    present(owner, {160, screen.height / 2}, label, seconds);
}

void showSystemToast(engine::Node& owner, const std::string& text, float seconds) {
    engine::Node* parent = owner.getParent();
    if (!parent) return;
    engine::RefPtr<engine::LabelTTF> label = engine::LabelTTF::create(text, "Helvetica", 14);
    if (label) {
        label->setColor({0, 0, 0});
        label->setHorizontalAlignment(engine::TextHAlignment::Center);
        label->setVerticalAlignment(engine::TextVAlignment::Center);
    }
    present(*parent, {160, 100}, label, seconds);
}

}  // namespace ui
