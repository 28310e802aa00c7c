#include "play/guide_layer.h"

#include <cstdio>
#include <string>

#include "board/game_scene.h"
#include "engine/base/log.h"
#include "engine/io/file_utils.h"
#include "engine/render/texture.h"
#include "engine/scene/actions.h"
#include "engine/scene/director.h"
#include "shell/essential_assets.h"
#include "shell/localized_string.h"
#include "shell/string_utils.h"

using candymode::GuideItem;
using engine::RefPtr;
using engine::Vec2;

namespace {
constexpr engine::Color4B kShade{0, 0, 0, 200};
constexpr engine::Size kPanelSize{210, 100};
constexpr engine::Color3B kTipInk{96, 52, 20};

}  // namespace

RefPtr<GuideLayer> GuideLayer::create(int id, float scale, Vec2 origin, float itemSize) {
    RefPtr<GuideLayer> layer(new GuideLayer());
    if (!layer->init(id, scale, origin, itemSize)) return {};
    return layer;
}

bool GuideLayer::init(int id, float scale, Vec2 origin, float itemSize) {
    guideIndex = id - 1;
    stepIndex = 0;
    guiding = true;
    scale_ = scale;
    origin_ = origin;
    itemSize_ = itemSize;
    ELOGD("GuideLayer", "GuideLayer level: %d, scale: %f, lb: %f,%f, itemSize: %f", id, static_cast<double>(scale),
          static_cast<double>(origin.x), static_cast<double>(origin.y), static_cast<double>(itemSize));
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(engine::TouchDispatcher::kDialogPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);

    engine::Size win = engine::Director::getInstance().getVisibleSize();
    clip_ = engine::ClippingNode::create(engine::Node::create());
    clip_->setInverted(true);
    addChild(clip_);

    hand_ = engine::Sprite::create("share/hand.png");
    if (hand_) {
        hand_->setAnchorPoint({0, 1});
        hand_->setVisible(false);
        addChild(hand_, 10);
    }

    panel_ = engine::Scale9Sprite::createWithSpriteFrame(game::requireSpriteFrame("images/bg_user_guide.png"));
    if (!panel_) return false;  // no panel, no tip: the guide cannot teach anything
    panel_->setContentSize(kPanelSize);
    addChild(panel_, 10);

    continueBar_ = engine::LayerColor::create(kShade, 200, 40);
    continueBar_->setIgnoreAnchorPointForPosition(false);
    continueBar_->setAnchorPoint({0.5f, 0.5f});
    continueBar_->setPosition(win.width / 2, 150);
    if (RefPtr<engine::LabelTTF> label = engine::LabelTTF::create(LocalizedString("guide_continue", ""), "Arial", 14)) {
        label->setPosition(100, 20);
        continueBar_->addChild(label);
    }
    continueBar_->setVisible(false);
    addChild(continueBar_, 10);

    next();
    return true;
}

Vec2 GuideLayer::xyToBoxPos(int x, int y) const {
    Vec2 c = candymode::GameScene::xyToBoxPos(x, y);
    return {(c.x - itemSize_ / 2) * scale_ + origin_.x, (c.y - itemSize_ / 2) * scale_ + origin_.y};
}

engine::Rect GuideLayer::clipRect() const {
    const GuideItem& item = *currentItem;
    Vec2 lb = xyToBoxPos(item.clipX, item.clipY);
    Vec2 rt = xyToBoxPos(item.clipX + item.clipWidth, item.clipY + item.clipHeight);
    return {lb, engine::Size(rt.x - lb.x, rt.y - lb.y)};
}

const GuideItem* GuideLayer::next() {
    const char* entry = candymode::guideEntry(guideIndex + 1, stepIndex);
    if (stepIndex >= candymode::kGuideSteps || !entry) {
        hide();
        setTouchEnabled(false);
        guiding = false;
        currentItem.reset();
        return nullptr;
    }
    setVisible(true);
    GuideItem item = *GuideItem::parse(entry);
    ELOGD("GuideLayer", "GuideItem handVisible: %d, handX: %d, handY: %d, handState: %d", item.handVisible ? 1 : 0,
          item.handX, item.handY, item.handState);
    ELOGD("GuideLayer", "GuideItem clipVisible: %d, clipX: %d, clipY: %d, clipWidth: %d, clipHeight: %d",
          item.clipVisible ? 1 : 0, item.clipX, item.clipY, item.clipWidth, item.clipHeight);
    if (hand_) hand_->stopAllActions();
    continueBar_->stopAllActions();

    // The hand starts at the middle of the cell's left edge and glides to its neighbour's.
    if (item.handVisible) {
        Vec2 lift(0, itemSize_ * scale_ / 2);
        Vec2 start = xyToBoxPos(item.handX, item.handY) + lift;
        int tx = item.handX + (item.handState == 1 ? 1 : 0);
        int ty = item.handY + (item.handState == 2 ? 1 : 0);
        Vec2 target = xyToBoxPos(tx, ty) + lift;
        if (hand_) {
            hand_->setPosition(start);
            hand_->setVisible(true);
            hand_->runAction(engine::RepeatForever::create(engine::Sequence::create(
                {engine::MoveTo::create(1.0f, target), engine::DelayTime::create(1.0f), engine::MoveTo::create(1.0f, start),
                 engine::DelayTime::create(1.0f)})));
        }
        continueBar_->setVisible(false);
    } else {
        if (hand_) hand_->setVisible(false);
        continueBar_->setVisible(true);
    }

    // The dark overlay with the step's cells cut out (or none cut out).
    engine::Size win = engine::Director::getInstance().getVisibleSize();
    if (clip_) clip_->removeFromParent();
    RefPtr<engine::Node> stencil = engine::Node::create();
    currentItem = item;
    if (item.clipVisible) {
        engine::Rect r = clipRect();
        ELOGD("GuideLayer", "lb: %f,%f, rt: %f,%f", static_cast<double>(r.minX()), static_cast<double>(r.minY()),
              static_cast<double>(r.maxX()), static_cast<double>(r.maxY()));
        RefPtr<engine::LayerColor> hole = engine::LayerColor::create({255, 255, 255, 255}, r.size.width, r.size.height);
        hole->setPosition(r.origin);
        stencil->addChild(hole);
    }
    clip_ = engine::ClippingNode::create(stencil);
    clip_->setInverted(true);
    clip_->addChild(engine::LayerColor::create(kShade, win.width, win.height));
    addChild(clip_);

    showTip(item);
    ++stepIndex;
    return &*currentItem;
}

void GuideLayer::showTip(const GuideItem& item) {
    engine::Size win = engine::Director::getInstance().getVisibleSize();
    engine::Size ps = panel_->getContentSize();

    auto* picture = dynamic_cast<engine::Sprite*>(panel_->getChildByTag(kPictureTag));
    if (!picture) {
        RefPtr<engine::Sprite> made = engine::Sprite::create();
        picture = made.get();
        panel_->addChild(made, 0, kPictureTag);
    }
    std::string file = game::formatInt("share/yd/%d.png", item.tipId);
    RefPtr<engine::Texture> texture;
    if (engine::FileUtils::getInstance().isFileExist(file)) texture = engine::TextureCache::getInstance().addImage(file);
    if (texture) {
        picture->setTexture(texture);
        picture->setVisible(true);
        float w = picture->getContentSize().width;
        picture->setPosition(ps.width - w / 2 - 10, ps.height / 2);
    } else {
        picture->setContentSize({0, 0});
        picture->setVisible(false);
    }
    ELOGD("GuideLayer", "GuideLayer 1");

    auto* text = dynamic_cast<engine::LabelTTF*>(panel_->getChildByTag(kTextTag));
    if (!text) {
        RefPtr<engine::LabelTTF> made = engine::LabelTTF::create("", "Arial", 14, engine::Size(),
                                                                 engine::TextHAlignment::Left,
                                                                 engine::TextVAlignment::Center);
        made->setAnchorPoint({0, 0});
        made->setPosition(15, 10);
        made->setColor(kTipInk);  // the panel is light; white text would not read on it
        text = made.get();
        panel_->addChild(made, 0, kTextTag);
    }
    text->setDimensions({180 - picture->getContentSize().width, 80});
    text->setString(LocalizedString(game::formatInt("guide_%d", item.tipId).c_str(), ""));
    ELOGD("GuideLayer", "GuideLayer 2");

    if (item.tipAtBottom == 0) {
        panel_->setPosition(win.width / 2, win.height - ps.height / 2 - 30);
        continueBar_->setPosition(win.width / 2, 150);
    } else {
        panel_->setPosition(win.width / 2, ps.height / 2 + 80);
        continueBar_->setPosition(win.width / 2, win.height - 150);
    }
    if (!item.clipVisible) panel_->setPosition(win.width / 2, win.height / 2);
}

void GuideLayer::hide() { setVisible(false); }

bool GuideLayer::touchBegan(engine::Touch* touch) {
    if (!currentItem) return false;
    if (!currentItem->handVisible) {
        next();
        return true;
    }
    if (clipRect().containsPoint(touch->getLocation())) {
        ELOGD("GuideLayer", "touchBegan inside");
        return false;
    }
    return true;
}
