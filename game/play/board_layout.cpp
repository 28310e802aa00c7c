// Where the board goes on the screen: centred between the head-up panel and the booster bar of
// the UI file, as large as the screen's width and that space allow, on a framed panel.
#include <algorithm>

#include "engine/nodes/scale9_sprite.h"
#include "play/game_scene.h"

namespace play {

namespace {
// Points between the board's cells and the edge of its frame, and between the frame and the
// panels or the screen's sides.
constexpr float kFramePad = 6;
constexpr float kMinGap = 6;
constexpr float kSideMargin = 4;
constexpr int kFrameZ = -1;  // under the tile map, inside the board node
}  // namespace

GameScene::BoardPlacement GameScene::boardPlacement(float W, float H) const {
    const float board = kBoardSize * kCellSize;
    engine::Node* hud = getChildByName("hud");
    if (!hud || !layerBottom) {
        // A UI file without the two panels: the board keeps clear of the screen's top and bottom.
        return {std::min(1.0f, (H - 165) / board), engine::Vec2(W / 2, H / 2 + 30)};
    }
    float top = hud->getPositionY();
    float bottom = layerBottom->getPositionY() + layerBottom->getContentSize().height;
    float byWidth = (W - 2 * (kSideMargin + kFramePad)) / board;
    float byHeight = (top - bottom - 2 * (kMinGap + kFramePad)) / board;
    return {std::clamp(std::min(byWidth, byHeight), 0.1f, 1.0f),
            engine::Vec2(W / 2, (top + bottom) / 2)};
}

void GameScene::addBoardFrame() {
    if (!bottomLayer) return;
    int x0 = kBoardSize, x1 = -1, y0 = kBoardSize, y1 = -1;
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y)
            if (cells_.ice[x][y] > 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return;
    engine::RefPtr<engine::Scale9Sprite> frame =
        engine::Scale9Sprite::createWithSpriteFrameName("images/board_frame.png");
    if (!frame) return;
    // In board units, so the frame follows the board's scale and its slide-in.
    float pad = kFramePad / std::max(0.1f, boardScale());
    engine::Vec2 lb = xyToBoxPos(x0, y0) - engine::Vec2(kCellSize / 2 + pad, kCellSize / 2 + pad);
    engine::Vec2 rt = xyToBoxPos(x1, y1) + engine::Vec2(kCellSize / 2 + pad, kCellSize / 2 + pad);
    frame->setContentSize({rt.x - lb.x, rt.y - lb.y});
    frame->setAnchorPoint({0, 0});
    frame->setPosition(lb);
    frame->setName("boardFrame");
    bottomLayer->addChild(frame, kFrameZ);
}

}  // namespace play
