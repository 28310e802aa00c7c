// Falling, sliding, portals and the cascade loop: every clearing ends with a gravity pass, each
// landing piece looks for new lines and starts the next pass, and when nothing moves any more
// the wave ends (second-stage area bombs, praise, the settle step). Driven only by the end
// callbacks of the pieces' animations; refill pieces, fruit exits and the second-stage bombs
// are in refill.cpp.
#include <algorithm>
#include <cmath>
#include <functional>

#include "base/essential_assets.h"
#include "engine/base/log.h"
#include "engine/scene/actions.h"
#include "play/game_scene.h"
#include "services/sound.h"
#include "ui/required_frame.h"

namespace play {

using engine::RefPtr;

using board::isFedTop;
using board::isSegmentBottom;
using board::isSegmentTop;

float GameScene::fallDuration(float distance) {
    // 0.2 s per row, slowing the speed-up over long falls: one row 0.18 s, nine rows 0.95 s.
    return distance / (175.0f * (1.0f + 0.1f * distance / kCellSize));
}

void GameScene::trackFalling(Candy* piece) {
    for (const RefPtr<Candy>& c : fallingPieces)
        if (c.get() == piece) return;
    fallingPieces.emplace_back(piece);
    fallingCount = static_cast<int>(fallingPieces.size());
}

void GameScene::placeInCell(Candy* piece, int x, int y) {
    RefPtr<Candy> keep(piece);
    const int ox = piece->getX(), oy = piece->getY();
    if (isValidXY(ox, oy) && views_[ox][oy].get() == piece) views_[ox][oy].reset();
    pieces_.moveTo(piece->pieceHandle(), x, y);
    views_[x][y] = keep;
}

void GameScene::startFall(Candy* piece, int combo) {
    engine::Vec2 to = xyToBoxPos(piece->getX(), piece->getY());
    float distance = (to - piece->getPosition()).length();
    RefPtr<Candy> keep(piece);
    auto fall = engine::Sequence::create(
        {engine::EaseSineIn::create(engine::MoveTo::create(fallDuration(distance), to)),
         engine::CallFunc::create([this, keep, combo] { onClearEnd(keep.get(), combo); })});
    fall->setTag(kTagFall);
    piece->runAction(fall);
}

bool GameScene::clearResult(int combo) {
    waveCombo = std::max(waveCombo, combo);
    if (levelItem && levelItem->stageType == data::LevelItem::kFruit)
        for (int x = 0; x < kBoardSize; ++x)
            for (int y = 0; y < kBoardSize; ++y) removeXR(x, y);

    // The column passes and the slides act only on empty board cells, and act only by filling
    // them: on a board without one (most landings of a cascade) the pass would do nothing.
    if (hasEmptyBoardCell()) {
        bool moved = false;
        for (int x = 0; x < kBoardSize; ++x)
            for (const board::ColumnSegment& segment : cells_.segmentsOfColumn(x))
                moved = clearResult(x, segment.top, segment.bottom, combo) || moved;
        if (checkMove()) moved = true;
        if (moved) return false;
    }
    onClearEndFinish(combo);
    return true;
}

bool GameScene::clearResult(int x, int top, int bottom, int combo) {
    bool moved = false;
    int created = 0;
    for (int i = bottom; i <= top; ++i) {
        if (!isValidCandyXY(x, i) || hasPieceAt(x, i)) continue;
        int j = i + 1;
        while (j <= top && !hasPieceAt(x, j)) ++j;
        if (j <= top) {
            Candy* piece = candyAt(x, j);
            if (!piece->piece().canMove())
                continue;  // a blocker holds up the column; the cells below wait for slides
            if (piece->getActionByTag(kTagSlide) || piece->getActionByTag(kTagTeleport)) {
                piece->stopActionByTag(kTagSlide);
                piece->stopActionByTag(kTagTeleport);
                piece->setPosition(xyToBoxPos(x, j));
            }
            placeInCell(piece, x, i);
            trackFalling(piece);
            if (piece->getActionByTag(kTagFall)) {
                // Already on its way: give it the new target; a later pass does the rest of the
                // segment.
                piece->stopActionByTag(kTagFall);
                startFall(piece, combo);
                return true;
            }
            startFall(piece, combo);
            moved = true;
            continue;
        }
        switch (cells_.markers[x][top]) {
            case MARKER_PORTAL_OUT:
                if (teleportFromPortal(x, top, combo)) {
                    moved = true;
                } else if (!portalCanPass(x, top)) {
                    // Nothing will come through: the exit is fed like a column start meanwhile.
                    createRefillCandy(x, i, top, created++, combo);
                    moved = true;
                }
                break;
            case MARKER_START:
                createRefillCandy(x, i, top, created++, combo);
                moved = true;
                break;
            default:
                break;  // "begin" and unmarked tops are not fed
        }
    }
    return moved;
}

bool GameScene::portalCanPass(int x, int top) const {
    const board::PortalPair* pair = cells_.portalOfExit(x, top);
    if (!pair) return false;
    const int ex = pair->entrance.x, ey = pair->entrance.y;
    if (!isValidCandyXY(ex, ey)) return false;
    // A locked piece or a blocker standing on the entrance stays there, like in a fall.
    return !hasPieceAt(ex, ey) || candyAt(ex, ey)->piece().canMove();
}

bool GameScene::teleportFromPortal(int x, int top, int combo) {
    const board::PortalPair* pair = cells_.portalOfExit(x, top);
    if (!pair) return false;
    const int ex = pair->entrance.x, ey = pair->entrance.y;
    if (!hasPieceAt(ex, ey) || hasPieceAt(x, top)) return false;
    Candy* piece = candyAt(ex, ey);
    if (piece->piece().moving || !piece->piece().canMove()) return false;
    placeInCell(piece, x, top);
    trackFalling(piece);
    engine::Vec2 exit = xyToBoxPos(x, top);
    piece->setPosition(exit);
    RefPtr<Candy> keep(piece);
    auto teleport = engine::Sequence::create(
        {engine::Place::create(exit),
         engine::CallFunc::create([this, keep, combo] { onClearEnd(keep.get(), combo); })});
    teleport->setTag(kTagTeleport);
    piece->runAction(teleport);
    return true;
}

void GameScene::onClearEnd(Candy* piece, int combo) {
    RefPtr<Candy> keep(piece);
    // The animation that called us is still listed as running until we return.
    piece->stopActionByTag(kTagFall);
    piece->stopActionByTag(kTagTeleport);
    piece->stopActionByTag(kTagSlide);

    if (!isObjectValid(piece)) {
        // Taken off the board while moving: forget it and let the wave finish without it.
        std::erase_if(fallingPieces, [piece](const RefPtr<Candy>& c) { return c.get() == piece; });
        fallingCount = static_cast<int>(fallingPieces.size());
        if (!clearResult(combo)) onClearEndFinish(combo);
        return;
    }

    int x = piece->getX(), y = piece->getY();
    piece->setPosition(xyToBoxPos(x, y));

    if (!isSegmentBottom(cells_.markers[x][y])) {
        for (int tx : {x - 1, x + 1}) {
            int ty = y - 1;
            if (!isValidCandyXY(tx, ty) || hasPieceAt(tx, ty) || isFedTop(cells_.markers[tx][ty]))
                continue;
            if (isUpperCanProduce(tx, ty)) continue;
            moveCandy(x, y, tx, ty, combo);
            return;
        }
    }

    piece->piece().moving = false;
    // Only this piece can stand on its cell; other entries there are stale.
    std::erase_if(fallingPieces, [piece, x, y](const RefPtr<Candy>& c) {
        return c.get() == piece || (c->getX() == x && c->getY() == y);
    });
    fallingCount = static_cast<int>(fallingPieces.size());
    // One drop sound per wave: pieces of an earlier wave still landing do not sound again.
    if (combo > lastDropCombo) {
        playEffectIfOn("sounds/drop.wav");
        lastDropCombo = combo;
    }

    bool r;
    if (removeXR(x, y) || getResult(piece, combo + 1))
        r = clearResult(combo + 1);
    else
        r = clearResult(combo);
    if (!r) onClearEndFinish(combo);
}

void GameScene::onClearEndFinish(int combo) {
    // A listed piece that left the board without landing would hold the wave open for ever.
    std::erase_if(fallingPieces,
                  [this](const RefPtr<Candy>& c) { return !isObjectValid(c.get()); });
    fallingCount = static_cast<int>(fallingPieces.size());
    if (!fallingPieces.empty()) return;
    // Hits still on their way (a colour bomb's sparks) belong to this wave: the pass that ends
    // the effect finishes it, so the settle and the end decision see every point.
    if (pendingHits > 0) return;

    int depth = std::max(combo, waveCombo);
    if (pendingAreaBombs.empty() && pendingBigAreaBombs.empty()) {
        // Nothing moves any more: a cell that is still empty can be reached by no fall, portal
        // or slide. It gets a new piece where it is; those landings go on with the wave.
        if (fillStrandedHoles(combo)) return;
        ELOGD("GameScene", "onClearEnd all clear finish");
        waveCombo = 0;
        if (depth < 2) {
            onHintHide(nullptr);
            return;
        }
        RefPtr<engine::Sprite> praise =
            engine::Sprite::createWithSpriteFrame(ui::requireSpriteFrame("lj5.png"));
        if (!praise || !overlayLayer) {
            onHintHide(nullptr);
            return;
        }
        engine::Size size = overlayLayer->getContentSize();
        praise->setPosition(size.width / 2, size.height / 2);
        praise->setScale(0);
        praise->runAction(engine::Sequence::create(
            {engine::ScaleTo::create(0.5f, 1.0f), engine::MoveBy::create(0.5f, {0, 50}),
             engine::CallFunc::create([this](engine::Node* node) { onHintHide(node); })}));
        overlayLayer->addChild(praise);
        return;
    }

    ELOGD("GameScene", "onClearEnd all clear finish baozhuang size > 0");
    fireSecondStageBombs();
    clearResult(depth + 1);
}

void GameScene::moveCandy(int fx, int fy, int tx, int ty, int combo) {
    if (!hasPieceAt(fx, fy)) return;
    Candy* piece = candyAt(fx, fy);
    RefPtr<Candy> keep(piece);
    placeInCell(piece, tx, ty);
    engine::Vec2 to = xyToBoxPos(tx, ty);
    float duration = std::fabs(to.y - piece->getPosition().y) / 245.0f;
    auto slide = engine::Sequence::create(
        {engine::MoveTo::create(duration, to),
         engine::CallFunc::create([this, keep, combo] { onClearEnd(keep.get(), combo); })});
    slide->setTag(kTagSlide);
    piece->runAction(slide);
}

bool GameScene::checkMove() {
    // Only a piece that runs no animation slides into a hole. The pulse of a countdown bomb and
    // the blink of a hint never end by themselves, so a piece that runs nothing else slides as a
    // last resort, once no still piece can fill any hole and nothing falls: otherwise the hole
    // would stay for as long as the bomb lives. The blink of a second-stage bomb is not waited
    // out this way: the bomb fires when the wave ends, and its cell refills.
    auto still = [](const Candy* c) { return c->getNumberOfRunningActions() == 0; };
    auto onlyLooping = [](const Candy* c) {
        return c->getNumberOfRunningActions() ==
               c->getNumberOfRunningActionsByTag(kCountdownPulseTag) +
                   c->getNumberOfRunningActionsByTag(kHintTag);
    };
    if (slideIntoHole(still)) return true;
    return fallingPieces.empty() && slideIntoHole(onlyLooping);
}

template <typename MayMove>
bool GameScene::slideIntoHole(const MayMove& mayMove) {
    auto candidate = [this, &mayMove](int cx, int cy) -> Candy* {
        if (!isValidCandyXY(cx, cy) || !hasPieceAt(cx, cy)) return nullptr;
        Candy* c = candyAt(cx, cy);
        if (!c->piece().canMove() || isSegmentBottom(cells_.markers[cx][cy]) || c->piece().moving ||
            !mayMove(c))
            return nullptr;
        return c;
    };
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) {
            if (!isValidCandyXY(x, y) || hasPieceAt(x, y) || isFedTop(cells_.markers[x][y]))
                continue;
            if (isUpperCanProduce(x, y)) continue;
            Candy* c = candidate(x + 1, y + 1);
            if (!c) c = candidate(x - 1, y + 1);
            if (!c) continue;
            trackFalling(c);
            // A slide that fills a hole the cascade left scores its lines as a first wave.
            moveCandy(c->getX(), c->getY(), x, y, 0);
            return true;
        }
    return false;
}

bool GameScene::hasEmptyBoardCell() const {
    return pieces_.hasEmptyBoardCell(cells_);
}

bool GameScene::isUpperCanProduce(int x, int y) {
    if (!isValidCandyXY(x, y)) return false;
    for (int j = y + 1; j < kBoardSize; ++j) {
        int m = cells_.markers[x][j];
        if (isSegmentBottom(m)) return false;
        if (hasPieceAt(x, j) && !candyAt(x, j)->piece().canMove()) return false;
        if (isFedTop(m)) return true;
    }
    return false;
}

}  // namespace play
