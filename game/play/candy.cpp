/*
 * Turns a type and power pair into a picture with its overlay, and carries the sprite from
 * creation to its vanishing. create builds through init, which refuses a pair without a picture;
 * later changes go through setType, which writes the codes first and then redraws from them. The
 * codes, countdown and shown or leaving state live in the shared board piece, so each call here
 * updates that record along with the sprite. The countdown label is both a child and a member, and
 * the two have to be dropped together.
 */
#include "play/candy.h"

#include <cstdio>

#include "base/essential_assets.h"
#include "base/string_utils.h"
#include "engine/base/log.h"
#include "engine/scene/actions.h"
#include "ui/required_frame.h"

namespace play {

using engine::RefPtr;

namespace {
constexpr const char* kCountdownFont = "font/font_bomb.fnt";

// A pair without a picture has no name; a named frame must be in the sheets.
RefPtr<engine::SpriteFrame> frameNamed(const std::string& name) {
    if (name.empty()) return {};
    return ui::requireSpriteFrame(name);
}
}  // namespace

RefPtr<Candy> Candy::create(int type, int power) {
    RefPtr<Candy> c(new Candy());
    if (!c->init(type, power)) return {};
    return c;
}

Candy::~Candy() = default;

// Stricter than setType: a pair without a frame fails here, so create returns empty, whereas
// setType would keep the old picture. The closing setType call adds the overlays, which need the
// frame's size.
bool Candy::init(int t, int p) {
    piece_->type = t;
    piece_->power = p;
    RefPtr<engine::SpriteFrame> frame = frameNamed(getSpriteName(t, p));
    if (!frame) return false;
    setSpriteFrame(frame);
    setAnchorPoint({0.5f, 0.5f});
    setType(t, p);
    return true;
}

// Type is tested before power, so the first four types keep their picture whatever their power.
// Lock, cover, time and stripe powers share the plain picture, because setType draws their mark as
// an overlay: type 3 with POWER_H gives "candy3.png", with POWER_BZ "candy3_bz.png".
std::string Candy::getSpriteName(int t, int p) {
    if (t == TYPE_FRUIT_XR) return "xr.png";
    if (t == TYPE_FRUIT_CM) return "cm.png";
    if (t == TYPE_MOVABLE_BLOCKER) return "k_wx.png";
    if (t == TYPE_BEAR) return p == POWER_SLEEP ? "dog_sleep.png" : "dog.png";
    switch (p) {
        case POWER_NONE:
        case POWER_S:
        case POWER_H:
        case POWER_TIME:
        case POWER_LOCK:
        case POWER_COVER:
        case POWER_LOCK_COVER:
            return base::formatInt("candy%d.png", t);
        case POWER_DL:
            return base::formatInt("candy%d_dl.png", t);
        case POWER_BZ:
            return base::formatInt("candy%d_bz.png", t);
        case POWER_CS:
            return "candy8.png";
        case POWER_AWARD:
            return "zhenzi.png";
        case POWER_BLOCK:
            switch (t) {
                case 100:
                    return "k_nl.png";
                case 101:
                    return "k_nl_1.png";
                case 102:
                    return "k_nl_2.png";
                case 103:
                    return "k_nl_3.png";
                case 104:
                    return "k_nl_4.png";
                case 105:
                    return "box.png";
                case 106:
                    return "K_qkl.png";
                case 107:
                    return "qiaokeliji.png";
                case 109:
                    return "dog.png";
                case 110:
                    return "machine.png";
                default:
                    return "";
            }
        default:
            return "";
    }
}

void Candy::showOn(engine::Node& layer) {
    layer.addChild(this);
    piece_->setShown(true);
}

// Overlays are replaced only for the powers in the switch; for others the children stay, and
// setToNormal is the call that strips them.
void Candy::setType(int t, int p) {
    piece_->type = t;
    piece_->power = p;
    if (RefPtr<engine::SpriteFrame> frame = frameNamed(getSpriteName(t, p))) setSpriteFrame(frame);
    // Measured after the frame is set, so overlays are centred on the new picture: a 60 by 50
    // frame puts them at (30, 25).
    engine::Size size = getContentSize();
    engine::Vec2 centre(size.width / 2, size.height / 2);
    auto addOverlay = [&](const std::string& name, int z) {
        RefPtr<engine::Sprite> s =
            engine::Sprite::createWithSpriteFrame(ui::requireSpriteFrame(name));
        if (!s) return;
        s->setPosition(centre);
        addChild(s, z);
    };
    switch (p) {
        case POWER_H:
        case POWER_S:
            removeAllChildren();
            // removeAllChildren has just detached the label; if the member still held it,
            // setCountDown would write to a label that is no longer drawn.
            countDownLabel.reset();
            addOverlay(p == POWER_H ? "images/super_light_h.png" : "images/super_light_s.png", -1);
            // The stripes themselves go over the piece, so it reads as striped in its direction.
            if (piece_->isBasicType())
                addOverlay(base::formatInt(p == POWER_H ? "stripes%d_h.png" : "stripes%d_s.png", t),
                           1);
            break;
        case POWER_TIME:
        case POWER_LOCK:
        case POWER_COVER:
        case POWER_LOCK_COVER:
            removeAllChildren();
            countDownLabel.reset();
            addOverlay(p == POWER_TIME    ? "j5.png"
                       : p == POWER_LOCK  ? "k_bz.png"
                       : p == POWER_COVER ? "k_bzz.png"
                                          : "k_bz_bzz.png",
                       0);
            break;
        default:
            break;
    }
}

void Candy::setToNormal() {
    removeAllChildren();
    countDownLabel.reset();
    piece_->power = POWER_NONE;
}

void Candy::setCountDown(int n) {
    // Stored before the checks, so getCountDown is right even when no label is drawn.
    piece_->countdown = n;
    if (n < 0 || piece_->power != POWER_DL) return;
    // Built on first use and then reused, so later ticks only change the text.
    if (!countDownLabel) {
        countDownLabel = engine::LabelBMFont::create("", kCountdownFont);
        if (!countDownLabel) return;
        countDownLabel->setIgnoreAnchorPointForPosition(false);
        countDownLabel->setAnchorPoint({0.5f, 0.5f});
        engine::Size size = getContentSize();
        countDownLabel->setPosition(size.width / 2 - 2, size.height / 2 - 1);
        addChild(countDownLabel);
    }
    countDownLabel->setString(base::formatInt("%d", n));
}

void Candy::remove() {
    // Marked at once, while the sprite stays on its layer for another 0.3 seconds until the
    // callback ends in leaveLayer.
    piece_->setLeaving(true);
    runAction(engine::Sequence::create(
        {engine::Spawn::create({engine::FadeIn::create(0.3f), engine::ScaleTo::create(0.3f, 0.0f)}),
         engine::CallFunc::create([this] { onRemoveMe(); })}));
}

void Candy::leaveLayer() {
    // Must come before the removal, which may release the last reference to this sprite and its
    // hold on the piece.
    piece_->setShown(false);
    removeFromParent(true);
}

void Candy::onRemoveMe() {
    leaveLayer();
}

}  // namespace play
