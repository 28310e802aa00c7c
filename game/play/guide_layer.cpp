/*
 * Runs a tutorial guide over a game board one step at a time: it darkens the screen around a
 * rectangle of cells, glides a hand along a swap or shows a prompt, and explains the step in a tip
 * panel. init() builds the lasting nodes and then calls next(), which parses the step's table
 * entry, stores it in currentItem and passes it to showTip(), which ends in placeTip(). The hole
 * in the overlay, the panel's place and the touch test all go through clipRect(), which reads
 * currentItem. The first layout runs before the layer has a parent, so refreshTip() has to follow
 * once it is on the scene.
 */
#include "play/guide_layer.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/essential_assets.h"
#include "base/localized_string.h"
#include "base/string_utils.h"
#include "engine/base/log.h"
#include "engine/io/file_utils.h"
#include "engine/render/texture.h"
#include "engine/scene/actions.h"
#include "engine/scene/director.h"
#include "engine/text/label_bmfont.h"
#include "play/game_scene.h"
#include "ui/required_frame.h"

namespace play {

using engine::RefPtr;
using engine::Vec2;

namespace {
constexpr engine::Color4B kShade{0, 0, 0, 200};
// showTip() places its text with fixed numbers that fit this size: 15 + 180 is 195 of the 210
// across, 10 + 80 is 90 of the 100 up. Change them together.
constexpr engine::Size kPanelSize{210, 100};
constexpr engine::Color3B kTipInk{96, 52, 20};
constexpr engine::Size kPromptSize{170, 38};
// Looked up among the children of panel_ beside kPictureTag (1001) and kTextTag (1002), so the
// three must differ.
constexpr int kSwapPictureTag = 1003;
constexpr int kPulseTag = 77;
// Points kept between the panel and the cut-out, and between the panel and the screen's edge.
constexpr float kTipGap = 10;
constexpr float kEdge = 4;

void pulse(engine::Node* node) {
    // A pulse stopped halfway would leave the node enlarged, and two at once would fight over its
    // scale, so the old one goes and the scale returns to 1 first.
    node->stopActionByTag(kPulseTag);
    node->setScale(1);
    RefPtr<engine::Action> a = engine::RepeatForever::create(engine::Sequence::create(
        {engine::ScaleTo::create(0.6f, 1.06f), engine::ScaleTo::create(0.6f, 1.0f)}));
    a->setTag(kPulseTag);
    node->runAction(a);
}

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
    ELOGD("GuideLayer", "GuideLayer level: %d, scale: %f, lb: %f,%f, itemSize: %f", id,
          static_cast<double>(scale), static_cast<double>(origin.x), static_cast<double>(origin.y),
          static_cast<double>(itemSize));
    setTouchMode(TouchMode::OneByOne);
    // After the dialogs, which take every touch while one is open; before the scene's buttons.
    setTouchPriority(engine::TouchDispatcher::kMenuPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);

    engine::Size win = engine::Director::getInstance().getVisibleSize();
    // An empty overlay without a shade, so nothing is dark yet. next() replaces it when it shows a
    // step; a guide without steps keeps it.
    clip_ = engine::ClippingNode::create(engine::Node::create());
    clip_->setInverted(true);
    addChild(clip_);

    hand_ = engine::Sprite::create("share/hand.png");
    if (hand_) {
        hand_->setAnchorPoint({0, 1});
        hand_->setName("guideHand");
        hand_->setVisible(false);
        // Level 10 keeps the hand, like the panel and the prompt, above the overlay, which next()
        // adds anew at the default level.
        addChild(hand_, 10);
    }

    panel_ = engine::Scale9Sprite::createWithSpriteFrame(
        ui::requireSpriteFrame("images/bg_user_guide.png"));
    if (!panel_) return false;  // no panel, no tip: the guide cannot teach anything
    panel_->setContentSize(kPanelSize);
    panel_->setName("guidePanel");
    addChild(panel_, 10);

    // The prompt of a message step, in the look of the game's buttons.
    continueBar_ = engine::Node::create();
    continueBar_->setContentSize(kPromptSize);
    continueBar_->setName("guideContinue");
    continueBar_->setAnchorPoint({0.5f, 0.5f});
    continueBar_->setPosition(win.width / 2, 150);
    if (RefPtr<engine::Scale9Sprite> pill =
            engine::Scale9Sprite::createWithSpriteFrameName("images/btn_orange.png")) {
        pill->setContentSize(kPromptSize);
        pill->setPosition(kPromptSize.width / 2, kPromptSize.height / 2);
        continueBar_->addChild(pill);
    }
    if (RefPtr<engine::LabelBMFont> label = engine::LabelBMFont::create(
            base::LocalizedString("guide_continue", ""), "font/font_button.fnt")) {
        label->setScale(0.85f);
        label->setPosition(kPromptSize.width / 2, kPromptSize.height / 2 + 1);
        continueBar_->addChild(label);
    }
    continueBar_->setVisible(false);
    addChild(continueBar_, 10);

    // Has to come last, since next() uses panel_ and continueBar_ without a check. The caller does
    // not hold the layer yet, so moveWorks and onFinished are still unset here.
    next();
    return true;
}

// The scene's point is moved by half a cell in board units, then scaled, then shifted to the
// screen. With a cell of 35, scale 2 and origin 10, a scene x of 87.5 gives (87.5 - 17.5) * 2 + 10
// = 150.
Vec2 GuideLayer::xyToBoxPos(int x, int y) const {
    Vec2 c = GameScene::xyToBoxPos(x, y);
    return {(c.x - itemSize_ / 2) * scale_ + origin_.x, (c.y - itemSize_ / 2) * scale_ + origin_.y};
}

// Needs a current step. The upper right corner is the lower-left corner of the cell diagonally
// past the rectangle: a clip of 6,4,2,3 runs from the corner of (6, 4) to that of (8, 7).
engine::Rect GuideLayer::clipRect() const {
    const GuideItem& item = *currentItem;
    Vec2 lb = xyToBoxPos(item.clipX, item.clipY);
    Vec2 rt = xyToBoxPos(item.clipX + item.clipWidth, item.clipY + item.clipHeight);
    return {lb, engine::Size(rt.x - lb.x, rt.y - lb.y)};
}

// The returned pointer refers to currentItem, so the following call overwrites or clears what it
// points to.
const GuideItem* GuideLayer::next() {
    const char* entry = guideEntry(guideIndex + 1, stepIndex);
    if (stepIndex >= kGuideSteps || !entry) {
        hide();
        setTouchEnabled(false);
        // Read before guiding is cleared: a further call after the end finds it false and does not
        // report again, and a guide with no first step still has stepIndex 0 and reports nothing.
        const bool shownSteps = guiding && stepIndex > 0;
        guiding = false;
        currentItem.reset();
        if (shownSteps && onFinished) {
            // The callback is moved to a local before it runs, so it stays alive even if it
            // assigns onFinished or lets go of this layer.
            std::function<void()> finished = std::move(onFinished);
            onFinished = nullptr;
            finished();
        }
        return nullptr;
    }
    // The entry is not null here, so parse() returns a value. The step stays in a local until it
    // is accepted; until then currentItem is still the previous one.
    GuideItem item = *GuideItem::parse(entry);
    ++stepIndex;
    // A cascade the tutorial did not plan can leave a step's swap without a line: its hand
    // would point at a move that is refused, so the step is passed over.
    if (item.handVisible && moveWorks && !moveWorks(item)) {
        ELOGD("GuideLayer", "step %d passed over: its swap makes no line", stepIndex - 1);
        // stepIndex has already moved on, so the recursion is bounded by kGuideSteps and may run
        // into the end of the guide above.
        return next();
    }
    setVisible(true);
    ELOGD("GuideLayer", "GuideItem handVisible: %d, handX: %d, handY: %d, handState: %d",
          item.handVisible ? 1 : 0, item.handX, item.handY, item.handState);
    ELOGD("GuideLayer",
          "GuideItem clipVisible: %d, clipX: %d, clipY: %d, clipWidth: %d, clipHeight: %d",
          item.clipVisible ? 1 : 0, item.clipX, item.clipY, item.clipWidth, item.clipHeight);
    // The glide repeats forever; left running, it would pull the hand against the new step's
    // glide.
    if (hand_) hand_->stopAllActions();
    continueBar_->stopAllActions();

    // The hand starts at the middle of the cell's left edge and glides to its neighbour's.
    if (item.handVisible) {
        Vec2 lift(0, itemSize_ * scale_ / 2);
        Vec2 start = xyToBoxPos(item.handX, item.handY) + lift;
        // State 1 targets the cell to the right, 2 the one above: "1,5,4,1" goes from (5, 4) to
        // (6, 4), "1,4,2,2" from (4, 2) to (4, 3). Another value leaves the target on the start
        // cell.
        int tx = item.handX + (item.handState == 1 ? 1 : 0);
        int ty = item.handY + (item.handState == 2 ? 1 : 0);
        Vec2 target = xyToBoxPos(tx, ty) + lift;
        if (hand_) {
            hand_->setPosition(start);
            hand_->setVisible(true);
            hand_->runAction(engine::RepeatForever::create(engine::Sequence::create(
                {engine::MoveTo::create(1.0f, target), engine::DelayTime::create(1.0f),
                 engine::MoveTo::create(1.0f, start), engine::DelayTime::create(1.0f)})));
        }
        continueBar_->setVisible(false);
    } else {
        if (hand_) hand_->setVisible(false);
        continueBar_->setVisible(true);
        pulse(continueBar_.get());
    }

    // The dark overlay with the step's cells cut out (or none cut out).
    engine::Size win = engine::Director::getInstance().getVisibleSize();
    if (clip_) clip_->removeFromParent();
    RefPtr<engine::Node> stencil = engine::Node::create();
    // Must be set before clipRect() below and before showTip(), whose placeTip() calls clipRect()
    // as well.
    currentItem = item;
    if (item.clipVisible) {
        engine::Rect r = clipRect();
        ELOGD("GuideLayer", "lb: %f,%f, rt: %f,%f", static_cast<double>(r.minX()),
              static_cast<double>(r.minY()), static_cast<double>(r.maxX()),
              static_cast<double>(r.maxY()));
        RefPtr<engine::LayerColor> hole =
            engine::LayerColor::create({255, 255, 255, 255}, r.size.width, r.size.height);
        hole->setPosition(r.origin);
        stencil->addChild(hole);
    }
    clip_ = engine::ClippingNode::create(stencil);
    clip_->setInverted(true);
    clip_->addChild(engine::LayerColor::create(kShade, win.width, win.height));
    addChild(clip_);

    showTip(item);
    return &*currentItem;
}

void GuideLayer::showTip(const GuideItem& item) {
    engine::Size ps = panel_->getContentSize();

    // The picture and the text are made on the first call and found by tag afterwards, so laying a
    // tip out again adds no second copy.
    auto* picture = dynamic_cast<engine::Sprite*>(panel_->getChildByTag(kPictureTag));
    if (!picture) {
        RefPtr<engine::Sprite> made = engine::Sprite::create();
        picture = made.get();
        panel_->addChild(made, 0, kPictureTag);
    }
    std::string file = base::formatInt("share/yd/%d.png", item.tipId);
    RefPtr<engine::Texture> texture;
    if (engine::FileUtils::getInstance().isFileExist(file))
        texture = engine::TextureCache::getInstance().addImage(file);
    if (texture) {
        picture->setTexture(texture);
        picture->setVisible(true);
        float w = picture->getContentSize().width;
        picture->setPosition(ps.width - w / 2 - 10, ps.height / 2);
    } else {
        // A zero width gives the text below the whole 180 points.
        picture->setContentSize({0, 0});
        picture->setVisible(false);
    }
    ELOGD("GuideLayer", "GuideLayer 1");

    auto* text = dynamic_cast<engine::LabelTTF*>(panel_->getChildByTag(kTextTag));
    if (!text) {
        RefPtr<engine::LabelTTF> made =
            engine::LabelTTF::create("", "Arial", 14, engine::Size(), engine::TextHAlignment::Left,
                                     engine::TextVAlignment::Center);
        made->setAnchorPoint({0, 0});
        made->setPosition(15, 10);
        made->setColor(kTipInk);  // the panel is light; white text would not read on it
        text = made.get();
        panel_->addChild(made, 0, kTextTag);
    }
    // A picture 56 wide leaves 124 for the text, which ends at 15 + 124 = 139; the picture,
    // centred at 172, begins at 144.
    text->setDimensions({180 - picture->getContentSize().width, 80});
    text->setString(base::LocalizedString(base::formatInt("guide_%d", item.tipId).c_str(), ""));
    ELOGD("GuideLayer", "GuideLayer 2");

    auto* swapPicture = panel_->getChildByTag(kSwapPictureTag);
    // A pair left from an earlier swap step would otherwise show beside this step's picture. If a
    // new pair can be built, it takes the picture's place.
    if (swapPicture) swapPicture->setVisible(false);
    if (item.handVisible && showSwapPicture(item)) picture->setVisible(false);
    placeTip(item);
}

void GuideLayer::placeTip(const GuideItem& item) {
    engine::Size win = engine::Director::getInstance().getVisibleSize();
    engine::Size ps = panel_->getContentSize();
    if (!item.clipVisible) {
        panel_->setPosition(win.width / 2, win.height / 2);
        continueBar_->setPosition(
            win.width / 2, win.height / 2 - ps.height / 2 - kTipGap - kPromptSize.height / 2);
        return;
    }
    // The head-up panel's lower edge, when the guide is on the level scene.
    float hudBottom = win.height;
    // Without a parent or a "hud" child the limit stays at the top of the screen.
    if (engine::Node* scene = getParent())
        if (engine::Node* hud = scene->getChildByName("hud")) hudBottom = hud->getPositionY();
    engine::Rect cut = clipRect();
    float aboveRoom = hudBottom - kEdge - (cut.maxY() + kTipGap);
    float belowRoom = cut.minY() - kTipGap - kEdge;
    bool below = item.tipAtBottom != 0;
    // The step's wish holds if the panel fits there; otherwise the other side is taken if it fits,
    // or else the roomier one. With the head-up panel at 400 and a cut-out from 230 to 340, above
    // has 46 and below 216, so a panel 100 high goes below, centred at 170.
    if ((below ? belowRoom : aboveRoom) < ps.height)
        below = belowRoom >= ps.height || belowRoom > aboveRoom;
    // The limits at the screen's edge and the head-up panel win over the gap, so a panel with too
    // little room overlaps the cut-out.
    float y =
        below ? std::max(kEdge + ps.height / 2, cut.minY() - kTipGap - ps.height / 2)
              : std::min(hudBottom - kEdge - ps.height / 2, cut.maxY() + kTipGap + ps.height / 2);
    panel_->setPosition(win.width / 2, y);
    // The prompt goes to the opposite end of the screen from the panel.
    continueBar_->setPosition(win.width / 2, below ? win.height - 150 : 150);
}

bool GuideLayer::showSwapPicture(const GuideItem& item) {
    auto* scene = dynamic_cast<GameScene*>(getParent());
    if (!scene) return false;
    int tx = item.handX + (item.handState == 1 ? 1 : 0),
        ty = item.handY + (item.handState == 2 ? 1 : 0);
    Candy* from = scene->candyAt(item.handX, item.handY);
    Candy* to = scene->candyAt(tx, ty);
    if (!from || !to || !from->getSpriteFrame() || !to->getSpriteFrame()) return false;

    // Removed only after the checks above; the pair is rebuilt because the pieces on the board may
    // have changed.
    panel_->removeChildByTag(kSwapPictureTag);
    RefPtr<engine::Node> pair = engine::Node::create();
    auto* picture = panel_->getChildByTag(kPictureTag);
    float w = picture ? picture->getContentSize().width : 56;
    pair->setPosition(panel_->getContentSize().width - w / 2 - 10,
                      panel_->getContentSize().height / 2);
    bool across = item.handState == 1;
    // Across: the two pieces side by side with the arrows under them; up: stacked, arrows beside.
    engine::Vec2 step = across ? engine::Vec2(14, 0) : engine::Vec2(0, 14);
    engine::Vec2 shift = across ? engine::Vec2(0, 6) : engine::Vec2(-6, 0);
    for (int i = 0; i < 2; ++i) {
        Candy* piece = i == 0 ? from : to;
        RefPtr<engine::Sprite> s = engine::Sprite::createWithSpriteFrame(
            RefPtr<engine::SpriteFrame>(piece->getSpriteFrame()));
        if (!s) continue;
        s->setScale(0.78f);
        s->setPosition((i == 0 ? step * -1.0f : step) + shift);
        pair->addChild(s);
    }
    if (RefPtr<engine::Sprite> arrows =
            engine::Sprite::createWithSpriteFrameName("images/swap_arrows.png")) {
        arrows->setPosition(across ? engine::Vec2(0, -17) : engine::Vec2(17, 0));
        if (!across) arrows->setRotation(-90);
        pair->addChild(arrows);
    }
    panel_->addChild(pair, 0, kSwapPictureTag);
    return true;
}

// Leaves the step, the hand and the overlay alone, and does nothing when no step is current.
void GuideLayer::refreshTip() {
    if (currentItem) showTip(*currentItem);
}

// currentItem and stepIndex are untouched; next() makes the layer visible again when it shows a
// step.
void GuideLayer::hide() {
    setVisible(false);
}

// Returning true claims the touch, and as the layer swallows touches the board does not get it;
// false lets it through.
bool GuideLayer::touchBegan(engine::Touch* touch) {
    if (!currentItem) return false;
    // This holds for a message with a cut-out too, such as "0,0,0,0,1,6,4,1,1,6,1": a tap on the
    // open cell moves the guide on and does not reach the board.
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

}  // namespace play
