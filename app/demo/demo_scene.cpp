/*
 * Builds a scene whose nodes move by repeating actions, with nothing updated by hand afterwards.
 * The pictures come first, because the board and the clipped panel find their pieces by frame
 * name; then come the background and one layer holding glow, texts, board, panel and spotlight.
 * The helpers return finished subtrees placed for the visible size, except the text helper, whose
 * caller sets the position.
 */
#include "demo/demo_scene.h"

#include <string>

#include "demo/demo_art.h"
#include "engine/nodes/clipping_node.h"
#include "engine/nodes/layer_color.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/actions.h"
#include "engine/scene/director.h"
#if __has_include("engine/text/label_ttf.h")
#include "engine/text/label_ttf.h"
#define DEMO_HAS_LABELS 1
#endif

namespace demo {

using namespace engine;

namespace {

constexpr int kCols = 6, kRows = 5;
constexpr float kCell = 40;

// A label when the font code is there, else a bar of the text's rough width.
RefPtr<Node> makeText(const std::string& text, float size, Color3B color) {
#ifdef DEMO_HAS_LABELS
    if (RefPtr<LabelTTF> l = LabelTTF::create(text, "", size)) {
        l->setColor(color);
        return l;
    }
#endif
    // Also reached when no label could be made. The width is 0.55 of the size per byte of text:
    // "Brisk" at 40 gives 110.
    auto bar = LayerColor::create(Color4B(color, 255),
                                  size * 0.55f * static_cast<float>(text.size()), size);
    bar->setIgnoreAnchorPointForPosition(false);
    bar->setAnchorPoint({0.5f, 0.5f});
    return bar;
}

RefPtr<Node> makeBoard(Size visible) {
    auto board = Node::create();
    board->setContentSize({kCols * kCell, kRows * kCell});
    board->setAnchorPoint({0.5f, 0.5f});
    board->setPosition(visible.width / 2, visible.height * 0.55f);
    auto back = LayerColor::create(Color4B(10, 14, 34, 150), kCols * kCell, kRows * kCell);
    board->addChild(back, -1);
    for (int x = 0; x < kCols; ++x) {
        for (int y = 0; y < kRows; ++y) {
            // Mixes the kinds without randomness, so the board is the same on each run. Column 2,
            // row 3 gives 14 + 9 + 2 = 25, and 25 % 6 + 1 is kind 2.
            int kind = (x * 7 + y * 3 + (x * y) % 4) % 6 + 1;
            auto piece =
                Sprite::createWithSpriteFrameName("demo_piece_" + std::to_string(kind) + ".png");
            if (!piece) continue;
            piece->setPosition((x + 0.5f) * kCell, (y + 0.5f) * kCell);
            // Unique as long as there are at most ten rows: column 2, row 3 is 23.
            piece->setTag(x * 10 + y);
            // Half a pulse lasts 0.5 to 0.78 seconds depending on the diagonal, so adjacent pieces
            // drift out of step. At 1.08 a 35-unit piece is 37.8 wide and still fits its 40-unit
            // cell.
            float d = 0.5f + 0.07f * static_cast<float>((x + y) % 5);
            piece->runAction(RepeatForever::create(
                Sequence::create({EaseSineIn::create(ScaleTo::create(d, 1.08f)),
                                  EaseSineOut::create(ScaleTo::create(d, 1.0f))})));
            board->addChild(piece);
        }
    }
    return board;
}

// A rounded panel whose content (stripes and pieces sliding by) is cut to the panel's shape.
RefPtr<Node> makeClippedPanel(Size visible) {
    const float w = 280, h = 90;
    // Twice the panel's size, since the texture has two pixels per unit; the radius of 36 pixels
    // becomes 18 units.
    auto stencil = Sprite::createWithTexture(
        makeRoundedRect(static_cast<int>(w * 2), static_cast<int>(h * 2), 36));
    stencil->setPosition(w / 2, h / 2);
    auto clip = ClippingNode::create(stencil);
    clip->setAlphaThreshold(0.5f);
    clip->setContentSize({w, h});
    clip->setAnchorPoint({0.5f, 0});
    clip->setPosition(visible.width / 2, 24);
    for (int i = 0; i < 8; ++i) {
        auto stripe = LayerColor::create(
            i % 2 ? Color4B(255, 214, 120, 255) : Color4B(255, 160, 90, 255), 40, h + 80);
        stripe->setPosition(-40 + 45.0f * static_cast<float>(i), -40);
        stripe->setRotation(20);
        clip->addChild(stripe);
    }
    for (int i = 0; i < 8; ++i) {
        auto piece =
            Sprite::createWithSpriteFrameName("demo_piece_" + std::to_string(i % 6 + 1) + ".png");
        if (!piece) continue;
        piece->setScale(1.4f);
        piece->setPosition(-30 + 55.0f * static_cast<float>(i), h / 2);
        // The zero-length move takes the 110 units back at once, so the offset does not grow with
        // each repeat: the first piece slides from -30 to 80, then starts at -30 again.
        piece->runAction(RepeatForever::create(
            Sequence::create({MoveBy::create(2.2f, {110, 0}), MoveBy::create(0, {-110, 0})})));
        clip->addChild(piece, 1);
    }
    return clip;
}

// Dims the whole screen except a round hole that wanders over the board (a tutorial's look).
RefPtr<Node> makeSpotlight(Size visible) {
    auto hole = Sprite::createWithTexture(makeDisc(120, 0));
    Vec2 a(visible.width / 2 - 60, visible.height * 0.55f + 20),
        b(visible.width / 2 + 60, visible.height * 0.55f - 20);
    hole->setPosition(a);
    // The targets are absolute, so each three-second round trip ends exactly where it began.
    hole->runAction(
        RepeatForever::create(Sequence::create({EaseSineIn::create(MoveTo::create(1.5f, b)),
                                                EaseSineOut::create(MoveTo::create(1.5f, a))})));
    auto clip = ClippingNode::create(hole);
    // Inverted, the clip shows the dark layer everywhere except under the disc.
    clip->setInverted(true);
    clip->setAlphaThreshold(0.1f);
    clip->addChild(LayerColor::create(Color4B(0, 0, 0, 150), visible.width, visible.height));
    return clip;
}

}  // namespace

RefPtr<Scene> createDemoScene() {
    // Must precede makeBoard and makeClippedPanel: they skip a piece whose frame is not found, so
    // both would come out without pieces.
    makePieceSheet();
    auto scene = Scene::create();
    Size visible = Director::getInstance().getVisibleSize();
    scene->addChild(LayerColor::create(Color4B(34, 46, 92, 255)));

    auto layer = Layer::create();
    // runDemo in app/headless/main.cpp prints the scene's grandchildren, so the nodes put in this
    // layer are the ones it lists.
    scene->addChild(layer);

    auto glow = Sprite::createWithTexture(makeDisc(160, 70));
    glow->setColor({255, 200, 90});
    glow->setBlendMode(BlendMode::Additive);
    glow->setPosition(visible.width / 2, visible.height - 52);
    glow->setScale(1.6f, 0.8f);
    glow->runAction(RepeatForever::create(
        Sequence::create({FadeTo::create(1.0f, 120), FadeTo::create(1.0f, 255)})));
    layer->addChild(glow);

    auto title = makeText("Brisk", 40, {255, 255, 255});
    title->setPosition(visible.width / 2, visible.height - 52);
    layer->addChild(title);
    auto subtitle = makeText("sprites - labels - clipping", 13, {200, 215, 255});
    subtitle->setPosition(visible.width / 2, visible.height - 88);
    layer->addChild(subtitle);

    layer->addChild(makeBoard(visible));
    layer->addChild(makeClippedPanel(visible));
    // The higher order keeps the darkness above the rest of the layer.
    layer->addChild(makeSpotlight(visible), 10);
    return scene;
}

}  // namespace demo
